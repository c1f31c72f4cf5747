/*
 * Turns the user's choice among four exclusive options into WizardState.LineType, where the
 * option's place in LineOptions is the stored value. FormCreate writes the texts and checks the
 * option of the value already stored; btnNextClick stores the new one before it moves on, because
 * the mode page picks its layout from LineType when it is shown.
 */
#include "pages/Lineselect.h"

#include <string>

#include "pages/Modeselect.h"
#include "state/WizardState.h"

TfrmLineSelect* frmLineSelect = nullptr;

// LineOptions takes the addresses of the controls behind the references, so it has to stay
// declared after them in the class: members are initialised in declaration order.
TfrmLineSelect::TfrmLineSelect()
    : WizardPage("frmLineSelect", "frmLineSelect"),
      pnlMode(Get<ui::Panel>("pnlMode")),
      optLineADSL(Get<ui::RadioButton>("optLineADSL")),
      lblLineADSL(Get<ui::Label>("lblLineADSL")),
      optLineCATV(Get<ui::RadioButton>("optLineCATV")),
      lblLineCATV(Get<ui::Label>("lblLineCATV")),
      optLineFTTH(Get<ui::RadioButton>("optLineFTTH")),
      lblLineFTTH(Get<ui::Label>("lblLineFTTH")),
      optLineLAN(Get<ui::RadioButton>("optLineLAN")),
      lblLineLAN(Get<ui::Label>("lblLineLAN")),
      LineOptions{&optLineADSL, &optLineCATV, &optLineFTTH, &optLineLAN} {
    OnCreate = [this] { FormCreate(); };
    OnShow = [this] { FormShow(); };
    btnNext.OnClick = [this] { btnNextClick(); };
}

void TfrmLineSelect::FormCreate() {
    const std::string product = AppStrings[AppProductName];
    imgImage.LoadPicture("BG00");
    lblNotice1.SetCaption("接続回線の選択");
    lblNotice2.SetCaption("お使いのインターネット接続回線を選択してください。\nここでの選択に合わせ、" + product +
                          "の動作モードを設定します。");
    lblStep.SetCaption("基本設定\nSTEP 3/7");
    lblLineADSL.SetCaption(
        "「フレッツADSL」「eAccess」「ACCA」「J-DSL」「Yahoo!BB」など、ADSL接続をご利用の方はこれを選択してください。");
    lblLineCATV.SetCaption("各ケーブルTV会社が提供するCATVインターネット接続をご利用の方はこれを選択してください。");
    lblLineFTTH.SetCaption("「Bフレッツ」などの光ファイバ接続をご利用の方はこれを選択してください。");
    lblLineLAN.SetCaption("社内LANなどに接続する方はこれを選択してください。");
    // The ADSL hint names other providers than its label; the rest repeat their label.
    optLineADSL.SetHint(
        "「フレッツADSL」「ACCA」「eAccess」「Yahoo!BB」など、ADSL接続をご利用の方はこれを選択してください。");
    // These hints copy the label captions, so the captions must be set first.
    optLineCATV.SetHint(lblLineCATV.Caption());
    optLineFTTH.SetHint(lblLineFTTH.Caption());
    optLineLAN.SetHint(lblLineLAN.Caption());
    if (btnPrev) btnPrev->SetHint(PrevButtonHint());
    btnNext.SetHint("このボタンをクリックすると、「" + product + "の動作モードの選択」画面に進みます。");
    if (btnCancel) btnCancel->SetHint(CancelButtonHint());

    // The line chosen in an earlier run is offered again; an unknown value checks nothing.
    const int32_t line = WizardState.LineType;
    if (line >= 0 && line < 4) LineOptions[line]->SetChecked(true);
}

void TfrmLineSelect::FormShow() { InstallHintHandler(); }

void TfrmLineSelect::btnNextClick() {
    // With FTTH checked the loop stops at index 2 and stores 2. With nothing checked LineType
    // keeps its old value and the page still moves on.
    for (int32_t line = 0; line < 4; ++line) {
        if (!LineOptions[line]->Checked()) continue;
        WizardState.LineType = line;
        break;
    }
    MoveTo(EnsurePage(frmModeSelect));
}

// ---- Acting as the user ----------------------------------------------------------------

bool TfrmLineSelect::ChooseLine(LineChoice line) {
    // The range is tested before the array is read, so a value cast from outside the enum gives
    // false.
    const int index = static_cast<int>(line);
    return index >= 0 && index < 4 && ChooseOption(*LineOptions[index]);
}

/*
 * Offers the operation modes that fit the chosen line and records the answer in WizardState. Every
 * showing reads LineType again and lays out one of two overlapping panels, or neither, since the
 * user may have gone back and picked another line. Preselections are guarded by two global flags,
 * so a return to the page does not overwrite what the user chose. Nothing is written to
 * WizardState until Next, which also decides between the modem parameter page and the confirmation
 * page.
 */
#include "pages/Modeselect.h"

#include <string>

#include "pages/Atmselect.h"
#include "pages/Setting.h"
#include "state/MessageText.h"
#include "state/WizardState.h"
#include "ui/UserInput.h"

TfrmModeSelect* frmModeSelect = nullptr;
// Both flags are globals outside the page object. The ADSL and FTTH layouts each clear their own,
// so preselecting for one line leaves the other line's default still to be made.
int32_t AdslDefaultsPending = 1;
int32_t FtthDefaultPending = 1;

namespace {

const char* const NextToConfirmationHint = "このボタンをクリックすると、「設定内容の登録」画面に進みます。";
const char* const NextToParametersHint =
    "このボタンをクリックすると、「内蔵ADSLモデムのパラメータ設定」画面に進みます。";

// Holds three %s places, which WithProductName fills when the message is shown.
const char* const AirHubAdvice =
    "外付けルータタイプのモデムと接続する場合は、無線HUBモードのご利用を推奨します。\n\n"
    "%sベースを無線HUBモードにするには、DipSW3をONにしてください。\n"
    "また、%sベースの無線設定を変更するには、一旦DipSW3をOFFに戻してから\n"
    "設定を変更してください。\n\n"
    "なお、%s独自の機能をご利用になる場合はローカルルータモードでお使いください。";

// The texts of the CATV/FTTH/LAN panel for one line.
struct OtherLineTexts {
    const char* PppoeCaption;
    bool PppoeOffered;
    const char* LocalCaption;
};

// Only FTTH offers both modes; CATV and LAN leave the local router alone, and their PPPoE caption
// says why. LAN takes the default branch, which is enough because ShowOtherPanel is called for
// CATV, FTTH and LAN only. The pointers refer to string literals and stay valid after the return.
OtherLineTexts TextsFor(int32_t line) {
    switch (line) {
        case LineCatv:
            return {"(CATVインターネット接続ではこのモードはご利用いただけません)", false,
                    "CATVインターネット接続ではこのモードでご利用ください。"};
        case LineFtth:
            return {"PPPoE接続の場合はこのモードでご利用ください。接続形態については、ご加入の通信事業者が提供する"
                    "資料などでご確認ください。",
                    true,
                    "IP接続の場合はこのモードでご利用ください。接続形態については、ご加入の通信事業者が提供する資料"
                    "などでご確認ください。"};
        default:
            return {"(LAN接続ではこのモードはご利用いただけません)", false, "LAN接続ではこのモードでご利用ください。"};
    }
}

}  // namespace

TfrmModeSelect::TfrmModeSelect()
    : WizardPage("frmModeSelect", "frmModeSelect"),
      pnlModeADSL(Get<ui::Panel>("pnlModeADSL")),
      optModemYes(Get<ui::RadioButton>("optModemYes")),
      lblModemYes(Get<ui::Label>("lblModemYes")),
      optModemNo(Get<ui::RadioButton>("optModemNo")),
      lblModemNo(Get<ui::Label>("lblModemNo")),
      pnlModemNo(Get<ui::Panel>("pnlModemNo")),
      lblModemBridge(Get<ui::Label>("lblModemBridge")),
      optADSLPPPoE(Get<ui::RadioButton>("optADSLPPPoE")),
      lblModemRouter(Get<ui::Label>("lblModemRouter")),
      optADSLLocal(Get<ui::RadioButton>("optADSLLocal")),
      btnADSLAirHub(Get<ui::Button>("btnADSLAirHub")),
      pnlModeOther(Get<ui::Panel>("pnlModeOther")),
      optOtherPPPoE(Get<ui::RadioButton>("optOtherPPPoE")),
      lblOtherPPPoE(Get<ui::Label>("lblOtherPPPoE")),
      optOtherLocal(Get<ui::RadioButton>("optOtherLocal")),
      lblOtherLocal(Get<ui::Label>("lblOtherLocal")),
      chkUseDialup(Get<ui::CheckBox>("chkUseDialup")) {
    OnCreate = [this] { FormCreate(); };
    OnShow = [this] { FormShow(); };
    optModemYes.OnClick = [this] { optModemYesClick(); };
    optModemNo.OnClick = [this] { optModemNoClick(); };
    btnADSLAirHub.OnClick = [this] { btnADSLAirHubClick(); };
    btnNext.OnClick = [this] { btnNextClick(); };
}

void TfrmModeSelect::FormCreate() {
    // A new run (the pages forgotten) makes its preselections afresh.
    RememberPageSlot([] {
        // Setting both back to 1 makes the next ADSL and FTTH showings preselect again.
        AdslDefaultsPending = 1;
        FtthDefaultPending = 1;
    });
    const std::string product = ProductName();
    SetCaption(product + "ベースの動作モードの選択");
    imgImage.LoadPicture("BG00");
    lblNotice1.SetCaption(product + "の動作モードの選択");
    lblNotice2.SetCaption(product + "の動作モードを選択します。お使いのインターネット接続回線、LAN構成に合わせてご選択"
                                    "ください。");
    lblStep.SetCaption("基本設定\nSTEP 4/7");
    lblModemBridge.SetCaption("フレッツADSLやブリッジタイプモデムをお使いの場合");
    lblModemRouter.SetCaption("eAccess,ACCA,J-DSL,Yahoo!BBやルータタイプモデムをお使いの場合");
    if (btnPrev) btnPrev->SetHint(PrevButtonHint());
    btnNext.SetHint(NextToConfirmationHint);
    if (btnCancel) btnCancel->SetHint(CancelButtonHint());
    chkUseDialup.SetHint(
        "外付けTA/アナログモデムを使ってのダイヤルアップ接続を併用する(マルチライン機能を利用する)場合はこのオプションを"
        "チェックしてください。");

    // Decided once: later showings keep the box as the user left it.
    const bool dialupOffered = WizardState.BaseType != BaseOtherType;
    // On a base of type BaseOtherType the box starts cleared and greyed, whatever UseDialup held,
    // so Next then records 0.
    chkUseDialup.SetChecked(dialupOffered && WizardState.UseDialup != 0);
    chkUseDialup.SetEnabled(dialupOffered);
}

void TfrmModeSelect::FormShow() {
    InstallHintHandler();
    const int32_t line = WizardState.LineType;
    // The range test relies on the CATV, FTTH and LAN values lying next to each other, as they do
    // in LineChoice (1 to 3). A value outside 0 to 3 ends in the layout without panels.
    if (line == LineAdsl) {
        ShowAdslPanel();
    } else if (line >= LineCatv && line <= LineLan) {
        ShowOtherPanel(line);
    } else {
        ShowUnknownLine();
    }
}

void TfrmModeSelect::ShowAdslPanel() {
    pnlModeADSL.Show();
    pnlModeOther.Hide();

    const char* const externalModem = "外付けのADSLモデムを使用します。モデムの対応形態(ブリッジタイプ/ルータタイプ)に"
                                      "合わせてモードを選択してください。";
    lblModemNo.SetCaption(externalModem);
    optModemNo.SetHint(externalModem);
    optADSLPPPoE.SetHint(
        "フレッツADSLやブリッジタイプのモデムに接続する場合は、このモードでご利用ください。接続されるADSLモデムの対応"
        "形態については、ご加入の通信事業者が提供する資料等にてご確認ください。");
    optADSLLocal.SetHint(
        "eAccess、ACCA、J-DSL、Yahoo!BBやルータタイプのADSLモデムに接続する場合は、このモードでご利用ください。接続"
        "されるADSLモデムの対応形態については、ご加入の通信事業者が提供する資料等にてご確認ください。");
    btnADSLAirHub.SetHint(ProductName() +
                          "をルータタイプのADSLモデムに接続する場合、無線HUBモードでのご利用を推奨します。無線HUBモード"
                          "の設定方法についてはこのボタンをクリックしてご確認ください。");

    // Without an internal modem the option is greyed and its label says that none is built in.
    // Label and hint share one text, so they cannot drift apart.
    const bool hasModem = WizardState.ModemType != ModemNone;
    const std::string internalModem =
        hasModem ? ProductName() + "内蔵のADSLモデムを使用してADSL接続を行います。"
                 : "(お使いの" + ProductName() + "にはADSLモデムは内蔵されていません)";
    optModemYes.SetEnabled(hasModem);
    lblModemYes.SetEnabled(hasModem);
    lblModemYes.SetCaption(internalModem);
    optModemYes.SetHint(internalModem);

    // Runs at the first ADSL showing only. A modem with AdslIncluded at 1 preselects the internal
    // one; the same modem with AdslIncluded at 0, or no modem at all, preselects the external one.
    // PPPoE is checked in either case, so a mode is already selected if the user switches to the
    // external modem later.
    if (AdslDefaultsPending == 1) {
        const bool useInternal = hasModem && WizardState.AdslIncluded != 0;
        (useInternal ? optModemYes : optModemNo).SetChecked(true);
        optADSLPPPoE.SetChecked(true);
        AdslDefaultsPending = 0;
    }
    // Called on later showings too, where no click takes place: the Next hint may have been
    // changed by the other panel in the meantime, and the external modem's group has to match the
    // checked option.
    if (hasModem && optModemYes.Checked()) {
        optModemYesClick();
    } else if (optModemNo.Checked()) {
        optModemNoClick();
    }
}

void TfrmModeSelect::ShowOtherPanel(int32_t line) {
    pnlModeOther.Show();
    pnlModeADSL.Hide();

    const OtherLineTexts texts = TextsFor(line);
    // The same two radio buttons serve CATV, FTTH and LAN, so texts and enabled states are written
    // again at each showing; otherwise those of the line shown before would remain.
    lblOtherPPPoE.SetCaption(texts.PppoeCaption);
    lblOtherPPPoE.SetEnabled(texts.PppoeOffered);
    optOtherPPPoE.SetEnabled(texts.PppoeOffered);
    if (texts.PppoeOffered) optOtherPPPoE.SetHint(texts.PppoeCaption);
    lblOtherLocal.SetCaption(texts.LocalCaption);
    optOtherLocal.SetHint(texts.LocalCaption);
    optOtherLocal.SetEnabled(true);

    // CATV and LAN force the local router each time, which also replaces a PPPoE choice left from
    // an FTTH showing. FTTH preselects PPPoE once and afterwards leaves the pair as it stands.
    if (line != LineFtth) {
        optOtherLocal.SetChecked(true);
    } else if (FtthDefaultPending == 1) {
        optOtherPPPoE.SetChecked(true);
        FtthDefaultPending = 0;
    }
    btnNext.SetHint(NextToConfirmationHint);
}

// A line the page has no layout for (none was chosen on the line page): the two option
// panels overlap, so neither is shown; Next leads to the confirmation page.
void TfrmModeSelect::ShowUnknownLine() {
    pnlModeADSL.Hide();
    pnlModeOther.Hide();
    btnNext.SetHint(NextToConfirmationHint);
}

// With the internal modem the parameter page settles the mode, so the external modem's options are
// disabled and the hint names that page.
void TfrmModeSelect::optModemYesClick() {
    SetGroupEnabled(pnlModemNo, false);
    btnNext.SetHint(NextToParametersHint);
}

void TfrmModeSelect::optModemNoClick() {
    SetGroupEnabled(pnlModemNo, true);
    btnNext.SetHint(NextToConfirmationHint);
}

void TfrmModeSelect::btnADSLAirHubClick() {
    ui::App().MessageBox(WithProductName(AirHubAdvice), AppStrings[AppTitle], ui::MsgIcon::Information,
                         ui::MsgButtons::Ok, this);
}

void TfrmModeSelect::btnNextClick() {
    // Recorded before the branch, so the choice is kept on both routes.
    WizardState.UseDialup = chkUseDialup.Checked() ? 1 : 0;

    const bool adslLine = WizardState.LineType == LineAdsl;
    // The line is tested as well, because optModemYes can still be checked from an earlier ADSL
    // showing after the user has changed to another line.
    if (adslLine && optModemYes.Checked()) {
        // The parameter page sets the mode (PPPoA or PPPoE) with the modem's settings.
        WizardState.UseInternalModem = 1;
        MoveTo(EnsurePage(frmATMSelect));
        return;
    }
    // Clears a 1 left by an earlier pass through the internal modem route.
    WizardState.UseInternalModem = 0;
    // The pair is picked by line, not by visible panel. FTTH with PPPoE checked stores ModePppoe;
    // if neither option of the pair is checked, SelectedMode keeps its former value.
    ui::RadioButton& pppoe = adslLine ? optADSLPPPoE : optOtherPPPoE;
    ui::RadioButton& local = adslLine ? optADSLLocal : optOtherLocal;
    if (pppoe.Checked()) {
        WizardState.SelectedMode = ModePppoe;
    } else if (local.Checked()) {
        WizardState.SelectedMode = ModeLocalRouter;
    }
    MoveTo(EnsurePage(frmSetting));
}

// ---- Acting as the user ----------------------------------------------------------------

bool TfrmModeSelect::OffersModemChoice() const { return pnlModeADSL.Showing(); }

// Changes the option on the page only; the WizardState field of the same name is written by
// btnNextClick.
bool TfrmModeSelect::UseInternalModem(bool internal) { return ChooseOption(internal ? optModemYes : optModemNo); }

bool TfrmModeSelect::ExternalModemChosen() const { return optModemNo.Checked(); }

bool TfrmModeSelect::ChooseMode(ModeChoice mode) {
    const bool pppoe = mode == ModeChoice::Pppoe;
    // Goes by the panel on screen, so the page must have been shown for the current line before
    // this is called.
    if (pnlModeADSL.Showing()) return ChooseOption(pppoe ? optADSLPPPoE : optADSLLocal);
    return ChooseOption(pppoe ? optOtherPPPoE : optOtherLocal);
}

bool TfrmModeSelect::UseDialup(bool dialup) {
    // A disabled box still counts as success if it already has the wanted state: asking for false
    // on a greyed, cleared box gives true, asking for true gives false.
    return ui::input::SetCheck(chkUseDialup, dialup) || chkUseDialup.Checked() == dialup;
}

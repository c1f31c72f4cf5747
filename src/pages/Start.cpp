/*
 * Sets up the wizard's opening page and leads from it to the security page. The constructor only
 * attaches the handlers; FormCreate then fills in picture and texts, and FormShow installs the
 * hint handler.
 */
#include "pages/Start.h"

#include <string>

#include "pages/Basesecurity.h"
#include "state/WizardState.h"

TfrmStart* frmStart = nullptr;

TfrmStart::TfrmStart() : WizardPage("frmStart", "frmStart") {
    // The handlers capture this, so the page must stay at its address while they can run.
    OnCreate = [this] { FormCreate(); };
    OnShow = [this] { FormShow(); };
    btnNext.OnClick = [this] { btnNextClick(); };
}

void TfrmStart::FormCreate() {
    const std::string title = AppStrings[AppTitle];
    const std::string product = AppStrings[AppProductName];
    imgImage.LoadPicture("BG00");
    SetCaption(title);
    lblNotice1.SetCaption(title + "を開始します");
    lblNotice2.SetCaption("これから、お使いの" + product +
                          "ベースの基本設定を開始します。設定は次の順番で行われます。\n\n　・" + product +
                          "のセキュリティ設定\n　　(設定済みの場合はスキップします)\n　・接続回線の選択\n　・" +
                          product + "の動作モードの設定\n　・" + product +
                          "内蔵ADSLモデムの設定\n　　(ADSLモデム内蔵モデルの場合のみ)\n\n"
                          "なお、各画面での選択内容によっては、途中の作業をスキップすることがありますのであらかじめご承知おきください。");
    btnNext.SetHint("このボタンをクリックすると、「" + product + "のセキュリティ設定」画面に進みます。");
    // btnCancel is a pointer that may be null, so it is tested before use.
    if (btnCancel) btnCancel->SetHint(CancelButtonHint());
    lblStep.SetCaption("基本設定\nSTEP 1/7");
}

void TfrmStart::FormShow() { InstallHintHandler(); }

void TfrmStart::btnNextClick() { MoveTo(EnsurePage(frmBaseSecurity)); }

ui::Form& StartPage() { return EnsurePage(frmStart); }

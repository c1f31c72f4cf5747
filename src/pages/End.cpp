#include "pages/End.h"

#include <string>

#include "link/StatusValues.h"
#include "platform/Platform.h"
#include "state/WizardState.h"

TfrmEnd* frmEnd = nullptr;

namespace {

// Gives the status library time to pass the values on before it is told to quit.
constexpr uint32_t FinishPauseMs = 500;

}  // namespace

TfrmEnd::TfrmEnd() : WizardPage("frmEnd", "frmEnd") {
    OnCreate = [this] { FormCreate(); };
    OnShow = [this] { FormShow(); };
    btnNext.OnClick = [this] { btnNextClick(); };
    // On this page the base has saved and restarted: the run is complete, and closing
    // the window (Alt+F4, the desktop's close box) finishes it as the button does. The
    // cancel question would offer to break off what is already done, and a Yes to it
    // would leave the sibling tools without the finish and the line type.
    OnCloseQuery = [this](bool& canClose) {
        canClose = false;
        btnNextClick();
    };
}

void TfrmEnd::FormCreate() {
    imgImage.LoadPicture("BG00");
    SetCaption("ベース基本設定ウィザード終了");
    btnNext.SetHint(std::string("このボタンをクリックすると、") + AppStrings[AppTitle] + "の実行を終了します。");
    lblStep.SetCaption("基本設定\nSTEP 7/7");
}

void TfrmEnd::FormShow() {
    InstallHintHandler();
    // Set afresh on every showing, so the paragraph below is never added twice.
    lblNotice1.SetCaption("設定が終了しました");
    std::string text = std::string(AppStrings[AppProductName]) +
                       "の基本設定が終了しました。\n\n[設定終了(X)]ボタンをクリックすると、ポルカのメニュー画面に戻ります。\n";
    if (WizardState.AfterInstall != 0) {
        text += "ポルカのメニュー画面に戻ったら、引き続き\n\n　[インターネット接続先の登録]\n\nを行ってください。";
    }
    lblNotice2.SetCaption(text);
}

void TfrmEnd::btnNextClick() {
    if (finishing_) return;
    finishing_ = true;
    btnNext.SetEnabled(false);
    RecordWizardFinished(WizardState.LineType);
    platform::SleepMs(FinishPauseMs);
    CloseHostWindow();
}

#include "pages/Setting.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/Platform.h"
#include "state/WizardState.h"

TfrmSetting* frmSetting = nullptr;

namespace {

// In every value line the label and its blanks fill 26 single-byte columns, so that each
// "[" stands in column 27 of the fixed-pitch memo.
const char* const ModeBlockFormat =
    "◆動作モード              [%s]\r\n"
    "◆ダイヤルアップ接続      [%s]\r\n";
const char* const ModemBlockFormat =
    "◆内蔵ADSLモデム設定\r\n"
    "設定名                    [%s]\r\n"
    "カプセル化方式            [%s]\r\n"
    "VCI値                     [%d]\r\n"
    "VPI値                     [%d]\r\n";
const char* const SecurityBlockFormat =
    "◆セキュリティ設定\r\n"
    "管理者パスワード          [%s]\r\n"
    "装置名                    [%s]\r\n"
    "\r\n";

constexpr size_t SummaryBufferSize = 4096;

// The summary in its fixed buffer. Formats are written in UTF-8 here and turned into
// Shift-JIS before use; a Shift-JIS trail byte is never '%', so every "%s" and "%d"
// comes through the conversion unchanged.
class SummaryBuffer {
public:
    template <class... Args>
    void Append(const char* formatUtf8, Args... args) {
        const std::string format = platform::Utf8ToSjis(formatUtf8);
        const size_t room = sizeof text_ - used_;
        const int written = std::snprintf(text_ + used_, room, format.c_str(), args...);
        if (written <= 0) return;
        // A cut never leaves half a double-byte character at the end.
        used_ += SjisPrefixLength(text_ + used_, std::min(static_cast<size_t>(written), room - 1));
        text_[used_] = '\0';
    }
    std::string Text() const { return std::string(text_, used_); }

private:
    char text_[SummaryBufferSize] = {};
    size_t used_ = 0;
};

// One "*" per character: the password itself never appears on the page.
std::string MaskedPassword(const char* sjis) {
    std::string mask;
    for (size_t i = 0; sjis[i] != '\0';) {
        const bool wide = IsSjisLeadByte(static_cast<unsigned char>(sjis[i])) && sjis[i + 1] != '\0';
        i += wide ? 2 : 1;
        mask += '*';
    }
    return mask;
}

const char* ModeNameOf(int32_t mode) {
    return mode >= 0 && mode < static_cast<int32_t>(std::size(ModeNames)) ? ModeNames[mode] : "";
}

}  // namespace

std::string BuildConfirmSummary() {
    const WizardStateRecord& s = WizardState;
    SummaryBuffer summary;
    const std::string modeName = platform::Utf8ToSjis(ModeNameOf(s.SelectedMode));
    const std::string dialup = platform::Utf8ToSjis(s.UseDialup != 0 ? "併用する" : "併用しない");
    summary.Append(ModeBlockFormat, modeName.c_str(), dialup.c_str());
    if (s.UseInternalModem != 0) {
        summary.Append(ModemBlockFormat, s.AtmSetting.Name, s.AtmSetting.Encapsulation != EncapsulationLlc ? "VC" : "LLC",
                       static_cast<int>(s.AtmSetting.Vci), static_cast<int>(s.AtmSetting.Vpi));
    }
    // Only a base without an administrator password gets one (and its name) now.
    if (s.SecurityState == SecurityNoPassword) {
        summary.Append(SecurityBlockFormat, MaskedPassword(s.NewPassword).c_str(), s.DeviceName);
    }
    return summary.Text();
}

TfrmSetting::TfrmSetting()
    : WizardPage("frmSetting", "frmSetting"),
      pnlConfirm(Get<ui::Panel>("pnlConfirm")),
      mmConfirm(Get<ui::Memo>("mmConfirm")),
      pnlSetting(Get<ui::Panel>("pnlSetting")),
      lstSetting(Get<ui::ListBox>("lstSetting")),
      pbarSetting(Get<ui::ProgressBar>("pbarSetting")) {
    OnCreate = [this] { FormCreate(); };
    OnShow = [this] { FormShow(); };
    btnNext.OnClick = [this] { btnNextClick(); };
}

void TfrmSetting::FormCreate() {
    const std::string product = AppStrings[AppProductName];
    imgImage.LoadPicture("CAUTION");
    lblNotice2.SetCaption("設定内容を" + product +
                          "ベースに登録します。\n\n内容をご確認のうえ、[実行(S)]ボタンをクリックしてください。"
                          "登録終了後は前の画面に戻って内容を修正することはできませんので、ご注意ください。");
    if (btnPrev) btnPrev->SetHint(PrevButtonHint());
    if (btnCancel) btnCancel->SetHint(CancelButtonHint());
    btnNext.SetHint("このボタンをクリックすると、設定内容の登録を実行します。");
    lblStep.SetCaption("基本設定\nSTEP 6/7");
}

void TfrmSetting::FormShow() {
    InstallHintHandler();
    mmConfirm.SetText(platform::SjisToUtf8(BuildConfirmSummary()));
    RestoreConfirmView();
}

void TfrmSetting::RestoreConfirmView() {
    lblNotice1.SetCaption("設定内容を" + std::string(AppStrings[AppProductName]) + "とシステムに登録します");
    lblNotice1.Repaint();
    if (btnPrev) btnPrev->SetEnabled(true);
    btnNext.SetEnabled(true);
    if (btnCancel) btnCancel->SetEnabled(true);
    pnlConfirm.Show();
    pnlSetting.Hide();
    lblNotice2.Show();
}

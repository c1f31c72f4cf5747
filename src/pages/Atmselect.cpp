/*
 * Collects the connection method, encapsulation, VCI and VPI of an ADSL line, from a stored
 * provider profile or typed by hand, and passes them on through WizardState. Creating the page
 * loads the profile table, lists the entries that suit the modem and line, and selects the first,
 * which fills the input fields. A change in the list overwrites those fields, and the user may
 * then edit them. Next checks them in a fixed order and writes to WizardState only after every
 * check has passed. Profile names and the saved name are Shift-JIS while the controls hold UTF-8,
 * so names are converted on the way in and out.
 */
#include "pages/Atmselect.h"

#include <charconv>
#include <optional>
#include <string_view>

#include "link/TextRoutines.h"
#include "pages/Setting.h"
#include "platform/Platform.h"
#include "state/WizardState.h"
#include "store/AdslProfiles.h"
#include "ui/UserInput.h"

TfrmATMSelect* frmATMSelect = nullptr;
// FillProviderList adds this entry after the profiles, and cmbSelectChange recognises it by its
// position, not by its text.
const char* const OtherProviderEntry = "その他の事業者(任意指定)";

namespace {

const char* const SettingNameMissing = "設定名が入力されていません。必ずご入力ください。";
// The name is sent to the base inside a shell command line: a line break or other
// control character in it would start a command of its own.
const char* const NameHasControlChar =
    "設定名に使用できない文字が含まれています。改行やタブなどの制御文字を除いてご入力ください。";
const char* const MethodMissing = "通信方式が指定されていません。必ずご指定ください。";
const char* const CapsuleMissing = "カプセル化方式が指定されていません。必ずご指定ください。";
const char* const VciMissing = "PVCのVCI値が入力されていません。VCI値は32～1023の範囲で必ずご入力ください。";
const char* const VciOutOfRange = "PVCのVCI値が指定できる範囲を超えています。VCI値は32～1023の範囲でご指定ください。";
const char* const VpiMissing = "PVCのVPI値が入力されていません。VPI値は0～255の範囲で必ずご入力ください。";
const char* const VpiOutOfRange = "PVCのVPI値が指定できる範囲を超えています。VPI値は0～255の範囲でご指定ください。";

// Both ends are allowed values: 32 and 1023 pass, 31 and 1024 do not. The messages above and the
// hints in FormCreate spell out the same numbers and have to change together with these.
constexpr int VciLow = 32, VciHigh = 1023;
constexpr int VpiLow = 0, VpiHigh = 255;

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// A decimal integer with an optional sign and nothing around it.
std::optional<int> ParseDecimal(const std::string& text) {
    const char* first = text.data();
    const char* last = first + text.size();
    // std::from_chars accepts a leading minus but no plus, so the plus is skipped here: "+32"
    // gives 32, while "+" alone leaves an empty range, which fails.
    if (first != last && *first == '+') ++first;
    int value = 0;
    auto [end, error] = std::from_chars(first, last, value);
    // from_chars stops at the first character it cannot use, so the end of the text must have been
    // reached: "32a" reads as 32 but is refused. A leading blank or a number too large for int is
    // an error as well, and gives no value rather than a clipped one.
    if (error != std::errc() || end != last || first == last) return std::nullopt;
    return value;
}

// The profiles in table order, up to the first without a name.
template <class Visit>
void ForEachProfile(Visit visit) {
    for (const AdslProfile& profile : WizardState.AdslProfiles) {
        if (profile.Name[0] == '\0') return;
        // Converted here for both callers, so the text that FillProviderList puts in the list is
        // the same text that FillFromProfile compares with.
        visit(profile, platform::SjisToUtf8(profile.Name));
    }
}

}  // namespace

// Each reference member is bound to the control of its name and cannot be bound again later. The
// handlers capture this, so they rely on the page staying alive for as long as they can be called.
TfrmATMSelect::TfrmATMSelect()
    : WizardPage("frmATMSelect", "frmATMSelect"),
      pnlATMSelect(Get<ui::Panel>("pnlATMSelect")),
      lblSelect(Get<ui::Label>("lblSelect")),
      cmbSelect(Get<ui::ComboBox>("cmbSelect")),
      lblName(Get<ui::Label>("lblName")),
      txtName(Get<ui::Edit>("txtName")),
      lblSysMode(Get<ui::Label>("lblSysMode")),
      pnlSysMode(Get<ui::Panel>("pnlSysMode")),
      optPPPoA(Get<ui::RadioButton>("optPPPoA")),
      optPPPoE(Get<ui::RadioButton>("optPPPoE")),
      lblCapsule(Get<ui::Label>("lblCapsule")),
      pnlCapsule(Get<ui::Panel>("pnlCapsule")),
      optLLC(Get<ui::RadioButton>("optLLC")),
      optVC(Get<ui::RadioButton>("optVC")),
      lblVCINum(Get<ui::Label>("lblVCINum")),
      txtVCINum(Get<ui::Edit>("txtVCINum")),
      lblVPINum(Get<ui::Label>("lblVPINum")),
      txtVPINum(Get<ui::Edit>("txtVPINum")) {
    OnCreate = [this] { FormCreate(); };
    OnShow = [this] { FormShow(); };
    cmbSelect.OnChange = [this] { cmbSelectChange(); };
    btnNext.OnClick = [this] { btnNextClick(); };
}

void TfrmATMSelect::FormCreate() {
    const std::string product = AppStrings[AppProductName];
    imgImage.LoadPicture("BG00");
    lblNotice1.SetCaption(product + "内蔵ADSLモデムの各種パラメータを設定します。");
    lblNotice2.SetCaption(product +
                          "内蔵のADSLモデムを使用してADSL接続を行う際に必要なパラメータを設定します。\nパラメータはADSL"
                          "事業者毎に定められていますので、リストからご利用のADSL事業者をご選択ください。ご利用の事業者が"
                          "リストに無い場合は「その他の事業者」を選択して、各パラメータを設定してください。");
    lblStep.SetCaption("基本設定\nSTEP 5/7");
    cmbSelect.SetHint("ご利用のADSL事業者を選択します。ご利用の事業者がリストに無い場合は「その他の事業者」を選択して、"
                      "各パラメータを設定してください。");
    txtName.SetHint(product + "に登録される設定名です。事業者名などを指定すると良いでしょう。");
    optPPPoA.SetHint("PPPoA方式を使って接続します。");
    optPPPoE.SetHint("PPPoE方式を使って接続します。");
    optLLC.SetHint("カプセル化方式としてLLCを用います。");
    optVC.SetHint("カプセル化方式としてVCを用います");
    txtVCINum.SetHint("ここにPVCのVCI値を32～1023の範囲で入力してください。");
    txtVPINum.SetHint("ここにPVCのVPI値を0～255の範囲で入力してください。");
    if (btnPrev) btnPrev->SetHint(PrevButtonHint());
    btnNext.SetHint("このボタンをクリックすると、「設定内容の登録」画面に進みます。");
    if (btnCancel) btnCancel->SetHint(CancelButtonHint());

    LoadAdslProfiles();  // a missing or empty file leaves an empty table: only "other" is offered
    FillProviderList();
    // The selection is followed by a direct call that fills the fields for the first entry. When
    // no profile is listed, that entry is the other-provider one (index 0 of 1), so its defaults
    // are filled in instead.
    cmbSelect.SetItemIndex(0);
    cmbSelectChange();
}

// Narrows the profiles to those that suit the base's modem: ACCA on an ACCA line,
// eAccess for the modem that only works there; every profile otherwise.
void TfrmATMSelect::FillProviderList() {
    cmbSelect.ClearItems();
    const bool accaLine = WizardState.DslLineState == 2;
    const bool eAccessModem = Contains(platform::SjisToUtf8(WizardState.ModemId), "VXR27PL");
    ForEachProfile([&](const AdslProfile&, const std::string& name) {
        if (!accaLine && !eAccessModem) {
            cmbSelect.AddItem(name);
            return;
        }
        // The line decides before the modem: when both conditions hold, only the ACCA names are
        // listed.
        const char* const provider = accaLine ? "ACCA" : "eAccess";
        // A name with both methods is listed twice, once for each.
        if (Contains(name, provider) && Contains(name, "PPPoA")) cmbSelect.AddItem(name);
        if (Contains(name, provider) && Contains(name, "PPPoE")) cmbSelect.AddItem(name);
    });
    // Has to stay the last item added, whatever the filter let through, because cmbSelectChange
    // treats the last index as this entry.
    cmbSelect.AddItem(OtherProviderEntry);
}

void TfrmATMSelect::FormShow() { InstallHintHandler(); }

void TfrmATMSelect::cmbSelectChange() {
    const int index = cmbSelect.ItemIndex();
    // With nothing selected the fields keep what they hold.
    if (index < 0) return;
    if (index == static_cast<int>(cmbSelect.Items().size()) - 1) {
        FillOtherProviderDefaults();
    } else {
        FillFromProfile(cmbSelect.Items()[static_cast<size_t>(index)]);
    }
}

// The numbers are the lowest ones allowed. The name is left empty on purpose of the check on Next,
// which refuses the page until one is typed.
void TfrmATMSelect::FillOtherProviderDefaults() {
    txtName.SetText("");
    optPPPoE.SetChecked(true);
    optLLC.SetChecked(true);
    txtVCINum.SetText("32");
    txtVPINum.SetText("0");
}

// Looks the profile up by name, not by list index: the list may be filtered, so its positions need
// not match those of the table. A name that is not found changes nothing.
void TfrmATMSelect::FillFromProfile(const std::string& name) {
    bool filled = false;
    ForEachProfile([&](const AdslProfile& profile, const std::string& profileName) {
        // The visitor cannot end the walk, so this flag makes the first profile of that name win
        // and the rest pass by.
        if (filled || profileName != name) return;
        filled = true;
        // Two-way choices follow: a SysMode other than ModePppoa selects PPPoE, and a Capsule
        // other than EncapsulationVcMux selects LLC.
        txtName.SetText(profileName);
        (profile.SysMode == ModePppoa ? optPPPoA : optPPPoE).SetChecked(true);
        (profile.Capsule == EncapsulationVcMux ? optVC : optLLC).SetChecked(true);
        txtVCINum.SetText(std::to_string(profile.UpVCI));
        txtVPINum.SetText(std::to_string(profile.UpVPI));
    });
}

void TfrmATMSelect::btnNextClick() {
    // Held in locals until both numbers have passed, so a refused page leaves the earlier settings
    // in WizardState untouched.
    int32_t vci = 0;
    int32_t vpi = 0;
    if (!ChoicesValid(vci, vpi)) return;

    // A 64-character name can take 128 Shift-JIS bytes, one more than the field holds;
    // it keeps the whole characters that fit.
    CopyText(WizardState.AtmSetting.Name, platform::Utf8ToSjis(txtName.Text()).c_str());
    // ChoicesValid has made sure that one button of each pair is checked, so not PPPoA means PPPoE
    // here, and not LLC means VC.
    WizardState.SelectedMode = optPPPoA.Checked() ? ModePppoa : ModePppoe;
    WizardState.AtmSetting.Encapsulation = optLLC.Checked() ? EncapsulationLlc : EncapsulationVcMux;
    WizardState.AtmSetting.Vci = vci;
    WizardState.AtmSetting.Vpi = vpi;
    MoveTo(EnsurePage(frmSetting));
}

bool TfrmATMSelect::ChoicesValid(int32_t& vci, int32_t& vpi) {
    if (txtName.Text().empty()) return Refuse(SettingNameMissing, &txtName);
    // Tested on the Shift-JIS bytes, the form in which btnNextClick stores the name.
    if (HasControlByte(platform::Utf8ToSjis(txtName.Text()))) return Refuse(NameHasControlChar, &txtName);
    if (!optPPPoA.Checked() && !optPPPoE.Checked()) return Refuse(MethodMissing, nullptr);
    if (!optLLC.Checked() && !optVC.Checked()) return Refuse(CapsuleMissing, nullptr);
    // The && keeps it to one message at a time: with VCI 31 and VPI 300 only the VCI is reported,
    // and the VPI is looked at once the VCI is right.
    return CheckedNumber(txtVCINum, VciLow, VciHigh, VciMissing, VciOutOfRange, vci) &&
           CheckedNumber(txtVPINum, VpiLow, VpiHigh, VpiMissing, VpiOutOfRange, vpi);
}

bool TfrmATMSelect::Refuse(const char* message, ui::Edit* field) {
    ui::App().MessageBox(message, AppStrings[AppTitle], ui::MsgIcon::Warning, ui::MsgButtons::Ok, this);
    // The checks on the radio buttons pass no field, and the focus then stays where it was.
    if (field) field->SetFocus();
    return false;
}

// Tells three failures apart: an empty field, text that is no integer ("12a"), and an integer
// outside the range ("1024" for the VCI). out is written only on success, so the caller's value
// survives a failure.
bool TfrmATMSelect::CheckedNumber(ui::Edit& field, int low, int high, const char* missing, const char* outOfRange,
                                  int32_t& out) {
    const std::string& text = field.Text();
    if (text.empty()) return Refuse(missing, &field);
    const std::optional<int> value = ParseDecimal(text);
    if (!value) {
        // Reported as the application reports any failed conversion.
        ui::App().ShowException("'" + text + "' は整数ではありません");
        return false;
    }
    if (*value < low || *value > high) return Refuse(outOfRange, &field);
    out = *value;
    return true;
}

// ---- Acting as the user ----------------------------------------------------------------

bool TfrmATMSelect::ChooseProvider(const std::string& name) {
    const auto& items = cmbSelect.Items();
    for (size_t i = 0; i < items.size(); ++i) {
        // Where a name is listed twice, the first entry is the one taken.
        if (items[i] != name) continue;
        const int index = static_cast<int>(i);
        // An entry already selected counts as success without a new choice, since choosing it
        // again could refill the fields over what was typed.
        return cmbSelect.ItemIndex() == index || ui::input::ChooseItem(cmbSelect, index);
    }
    return false;
}

bool TfrmATMSelect::EnterSettingName(const std::string& name) { return EnterText(txtName, name); }

bool TfrmATMSelect::ChooseMethod(AtmMethod method) {
    return ChooseOption(method == AtmMethod::Pppoa ? optPPPoA : optPPPoE);
}

bool TfrmATMSelect::ChooseEncapsulation(AtmEncapsulation encapsulation) {
    return ChooseOption(encapsulation == AtmEncapsulation::Vc ? optVC : optLLC);
}

bool TfrmATMSelect::EnterVci(const std::string& vci) { return EnterText(txtVCINum, vci); }

bool TfrmATMSelect::EnterVpi(const std::string& vpi) { return EnterText(txtVPINum, vpi); }

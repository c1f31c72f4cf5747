// Windows-only behaviour: finding a window by its title, and registry data that this
// program never writes itself.
#include <gtest/gtest.h>
#include <windows.h>

#include "TestSupport.h"
#include "platform/Platform.h"

namespace {

// The window belongs to the test itself, so the title is known to exist for the first search and
// to be gone for the last one.
TEST(BringToFront, FindsATopLevelWindowByTitleAndRestoresIt) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"VarnoxPlatformTestWindow";
    RegisterClassW(&windowClass);
    // The title is Japanese, as the wizard's is, and arrives as UTF-8.
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"VARNOX\x30c6\x30b9\x30c8", WS_OVERLAPPEDWINDOW,
                                  10, 10, 200, 100, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (!window) GTEST_SKIP() << "no window system (run under a display to check this)";
    // Starting minimized gives the IsIconic check below something to prove, since finding the
    // window alone would not restore it.
    ShowWindow(window, SW_MINIMIZE);
    EXPECT_TRUE(platform::BringWindowToFrontByTitle("VARNOXテスト"));
    EXPECT_FALSE(IsIconic(window));
    DestroyWindow(window);
    EXPECT_FALSE(platform::BringWindowToFrontByTitle("VARNOXテスト"));
}

TEST(SystemRegistry, ShortDataIsZeroExtendedAndLongDataRefused) {
    platform_test::RegistrySandbox sandbox;
    const std::string key = sandbox.Key("Data");
    // This write creates the key, which RegOpenKeyExW below can only open.
    ASSERT_TRUE(platform::WriteUserDword(key.c_str(), "Dialup", 1));
    HKEY handle = nullptr;
    const std::wstring wideKey(key.begin(), key.end());
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, wideKey.c_str(), 0, KEY_ALL_ACCESS, &handle), ERROR_SUCCESS);
    const BYTE shortData[] = {0x34, 0x12};
    const BYTE longData[] = {1, 2, 3, 4, 5};
    // Two bytes, low byte first: 34 12 reads as 0x1234, with the upper half of the result zero.
    RegSetValueExW(handle, L"Short", 0, REG_BINARY, shortData, sizeof shortData);
    // Five bytes are one more than a DWORD holds, so the read must report TooLong.
    RegSetValueExW(handle, L"Long", 0, REG_BINARY, longData, sizeof longData);
    RegCloseKey(handle);

    uint32_t value = 0;
    EXPECT_EQ(platform::ReadUserDword(key.c_str(), "Short", &value), platform::RegResult::Ok);
    EXPECT_EQ(value, 0x1234u);
    EXPECT_EQ(platform::ReadUserDword(key.c_str(), "Long", &value), platform::RegResult::TooLong);
}

// On Windows the library name must come back unchanged.
TEST(LibraryName, IsTheWindowsNameItself) { EXPECT_EQ(platform::NativeLibraryName("QLNSYS.dll"), "QLNSYS.dll"); }

}  // namespace

// A trace named as a device on Windows: CON, PRN, AUX, NUL, COM1-9 and LPT1-9
// open their device in any folder and with any extension, and \\.\ names one
// outright. Refused before anything is opened: "com2.txt" would have opened
// the port and written the trace onto the line.
#include <gtest/gtest.h>

#include <string>

#include "app/texts/trace_file.h"
#include "testkit/tempfile.h"

namespace tirn::test {
namespace {

TEST(TraceFileOnWindows, ADevicesNameIsRefused) {
    TempDir dir;
    const i18n::Catalogue english(i18n::kOtherLanguage);
    const struct {
        std::string name;
        std::string device;  // empty: an ordinary file
    } cases[] = {
        {"com2.txt", "COM2"},
        {dir.path() + "\\COM9", "COM9"},
        {dir.path() + "/nul.log", "NUL"},
        {"CON", "CON"},
        {"aux.trace.txt", "AUX"},
        {"Lpt1", "LPT1"},
        {"prn .txt", "PRN"},
        {"\\\\.\\COM3", "COM3"},
        {dir.path() + "\\com10.txt", ""},
        {dir.path() + "\\com0.txt", ""},
        {dir.path() + "\\console.txt", ""},
        {dir.path() + "\\my com2.txt", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TraceFile::reservedDevice(c.name), c.device);
        const OpenTrace t = openTrace(c.name, TraceGuard{}, "test", english, [](const std::string&) {});
        if (c.device.empty()) {
            EXPECT_TRUE(t.writer) << t.refusal;
        } else {
            EXPECT_FALSE(t.writer);
            EXPECT_EQ(t.refusal, "--trace " + c.name + " names the device " + c.device +
                                     ", not a file; give the trace another name");
        }
    }
}

}  // namespace
}  // namespace tirn::test

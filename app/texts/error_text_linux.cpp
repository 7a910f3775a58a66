/*
 * Words the two pieces of advice that depend on Linux: what to change when a COM number's device
 * is missing, and how to set an FTDI adapter's latency timer. missingDeviceText first blames the
 * setting that gave the number its device, an environment variable or a line of the ports file,
 * and only without one explains how to make such a setting.
 */
#include "app/texts/error_text.h"

namespace tirn::detail {

std::string missingDeviceText(const i18n::Catalogue& c, const SerialError& e, ReadIn readIn, const i18n::Value& device,
                              const i18n::Value& reason) {
    const SerialError::Facts& f = e.facts();
    const i18n::Value number("number", f.comNumber);
    // Tested before the ports file's line, so when both facts are present the variable is the one
    // named.
    if (!f.setBy.empty())
        return c.format(
            "{device}: {reason}. {variable} names a device that is not there: set it to the adapter's device, or "
            "unset it",
            {device, reason, {"variable", f.setBy}});
    if (f.portsFileLine > 0)
        return c.format("{device}: {reason}. Line {line} of {file} gives COM{number} a device that is not there: "
                        "change it to the adapter's device, or remove it",
                        {device, reason, number, {"line", f.portsFileLine}, {"file", f.portsFile}});
    // Without HOME there is no ports file until XDG_CONFIG_HOME names its folder.
    const i18n::Value file("file", f.portsFile.empty() ? "$XDG_CONFIG_HOME/tirn/ports.conf" : f.portsFile);
    // The reader of the list is not sent to --list-ports again. {number} is filled at each place
    // it stands: for 3 the text suggests COM3=/dev/ttyUSB0 and TIRN_COM3=/dev/ttyUSB0.
    if (readIn == ReadIn::PortList)
        return c.format("{device}: {reason}. Give COM{number} a device with a line such as COM{number}=/dev/ttyUSB0 "
                        "in {file} or with TIRN_COM{number}=/dev/ttyUSB0 in the environment",
                        {device, reason, number, file});
    return c.format("{device}: {reason}. See which COM number the adapter has with tirn-send --list-ports, or give "
                    "COM{number} a device with a line such as COM{number}=/dev/ttyUSB0 in {file} or with "
                    "TIRN_COM{number}=/dev/ttyUSB0 in the environment",
                    {device, reason, number, file});
}

// As udev reads it, in every language.
constexpr const char* kLatencyRule =
    "ACTION==\"add\", SUBSYSTEM==\"usb-serial\", DRIVER==\"ftdi_sio\", ATTR{latency_timer}=\"1\"";  // i18n: keep

// Root writes the timer; a udev rule writes it each time the adapter comes.
std::string latencyMend(const i18n::Catalogue& c, const AdapterLatency& latency) {
    // The rule goes in as a value, so translators do not handle it, and fill does not scan
    // inserted values: its own {latency_timer} reaches the user as written.
    return c.format("To set it to 1 ms until the adapter is unplugged: echo 1 | sudo tee {file}; to set it each time "
                    "the adapter is plugged in, a line in /etc/udev/rules.d/99-ftdi-latency.rules: {rule}",
                    {{"file", latency.timerFile},
                     {"rule", kLatencyRule}});
}

}  // namespace tirn::detail

/*
 * Words the missing-device failure where COM numbers stand for device paths.
 */
#include "app/error_text.h"

namespace tirn::detail {

std::string missingDeviceText(const i18n::Catalogue& c, const SerialError& e, const i18n::Value& device,
                              const i18n::Value& reason) {
    // A non-empty setBy goes into the text as the variable to correct or unset; without one, the
    // advice is to list the ports or give the number a device.
    if (!e.facts().setBy.empty())
        return c.format(
            "{device}: {reason}. {variable} names a device that is not there: set it to the adapter's device, or "
            "unset it",
            {device, reason, {"variable", e.facts().setBy}});
    return c.format("{device}: {reason}. See which COM number the adapter has with tirn-send --list-ports, or give the "
                    "number a device with a line such as COM1=/dev/ttyUSB0 in ~/.config/tirn/ports.conf or with "
                    "TIRN_COM1=/dev/ttyUSB0 in the environment",
                    {device, reason});
}

}  // namespace tirn::detail

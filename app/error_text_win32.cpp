/*
 * Words the missing-device failure for Windows, pointing to Device Manager; the error's own facts
 * do not change the advice.
 */
#include "app/error_text.h"

namespace tirn::detail {

std::string missingDeviceText(const i18n::Catalogue& c, const SerialError&, ReadIn, const i18n::Value& device,
                              const i18n::Value& reason) {
    return c.format("{device}: {reason}. Check the COM number in Device Manager, under \"Ports (COM & LPT)\"",
                    {device, reason});
}

}  // namespace tirn::detail

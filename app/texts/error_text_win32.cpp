/*
 * Words the advice for a missing COM device and for an adapter's latency timer on Windows,
 * pointing to Device Manager for both; the error's facts and the adapter's values do not change
 * the texts, so those parameters stay unnamed.
 */
#include "app/texts/error_text.h"

namespace tirn::detail {

std::string missingDeviceText(const i18n::Catalogue& c, const SerialError&, ReadIn, const i18n::Value& device,
                              const i18n::Value& reason) {
    return c.format("{device}: {reason}. Check the COM number in Device Manager, under \"Ports (COM & LPT)\"",
                    {device, reason});
}

// The driver reads its timer from the registry when the adapter comes.
std::string latencyMend(const i18n::Catalogue& c, const AdapterLatency&) {
    return c.text("To set it to 1 ms: Device Manager → the port → Properties → Port Settings → Advanced → Latency "
                  "Timer (msec) = 1; this needs an administrator, and then the adapter unplugged and plugged in again.");
}

}  // namespace tirn::detail

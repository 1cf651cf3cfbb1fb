#include "settings/race_settings.h"

#include <optional>

#include "platform/system/errors.h"

namespace tessaro {

std::string OddsFieldName(int entry) {
    return "Odds entry " + std::to_string(entry + 1);
}

double StepDelaySeconds(const Value& stepDelay) {
    const std::optional<double> seconds = stepDelay.Number();
    if (!seconds) {
        throw TypeMismatchError(kStepDelayField, stepDelay.Text(),
                                "a number of seconds (for example .05)");
    }
    return *seconds;
}

}  // namespace tessaro

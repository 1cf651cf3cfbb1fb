/*
 * Converts typed UTF-8 to code page text and the step delay's text to seconds, raising each
 * refusal as an error that names the field.
 */
#include "settings/race_settings.h"

#include <optional>

#include "platform/system/codepage.h"
#include "settings/field_errors.h"

namespace tessaro {

std::string OddsFieldName(int entry) {
    return "Odds entry " + std::to_string(entry + 1);
}

std::string FieldText(std::string_view utf8, const std::string& field) {
    try {
        return Utf8ToCodePage(utf8);
    } catch (const CodePageError& refused) {
        throw FieldError(field,
                         std::string(refused.what()) + " cannot be stored in the settings files");
    }
}

double StepDelaySeconds(const Value& stepDelay) {
    const NumberReading seconds = ReadNumber(stepDelay.Text());
    // Tested first, because a reading that is too large has no number either: "1e999" would
    // otherwise be reported as not a number, while "1e-999" reads as 0.
    if (seconds.tooLarge) {
        throw OutOfRangeError(kStepDelayField, stepDelay.Text(), "a number of seconds");
    }
    if (!seconds.number) {
        throw TypeMismatchError(kStepDelayField, stepDelay.Text(),
                                "a number of seconds (for example .05)");
    }
    return *seconds.number;
}

void CheckStepDelay(const Value& stepDelay) {
    static_cast<void>(StepDelaySeconds(stepDelay));
}

}  // namespace tessaro

#pragma once

#include <array>
#include <string>
#include <string_view>

#include "settings/value.h"

namespace tessaro {

inline constexpr int kHorses = 8;

// The state that the windows share: the odds list, the track name and the step
// delay, in seconds, that paces a race.
struct RaceSettings {
    std::array<Value, kHorses> Odds;
    Value TrackName;
    Value StepDelay;
};

// What the operator types in the setup window: the texts in the files' code page.
using OddsTexts = std::array<std::string, kHorses>;

// The names under which the setup window shows the fields; errors about a value
// name its field this way.
std::string OddsFieldName(int entry);  // "Odds entry 1" .. "Odds entry 8"
inline constexpr const char* kTrackNameField = "Race Track Name";
inline constexpr const char* kStepDelayField = "Horse Speed";

// A field's text, typed in UTF-8, in the files' code page. Throws FieldError
// naming the field when the code page cannot hold it.
std::string FieldText(std::string_view utf8, const std::string& field);

// The step delay in seconds: the one place where its text becomes a number.
// Throws TypeMismatchError naming the horse speed and its text when the text
// does not read as a number (empty text counts as zero), OutOfRangeError when it
// reads as one too large to hold.
double StepDelaySeconds(const Value& stepDelay);
// For the places that refuse a pace before it is used (the setup window's save,
// the start of a race): throws as StepDelaySeconds does.
void CheckStepDelay(const Value& stepDelay);

}  // namespace tessaro

#pragma once

#include <string>
#include <vector>

#include "settings/race_settings.h"

namespace tessaro::testing {

// The settings as texts: the eight odds, the track name, the step delay.
inline std::vector<std::string> SettingsTexts(const RaceSettings& settings) {
    std::vector<std::string> texts;
    for (const Value& odds : settings.Odds) {
        texts.push_back(odds.Text());
    }
    texts.push_back(settings.TrackName.Text());
    texts.push_back(settings.StepDelay.Text());
    return texts;
}

}  // namespace tessaro::testing

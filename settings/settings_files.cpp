/*
 * Moves the race settings between memory and two text files, all through one shared file slot.
 * Reading takes the fields in the order in which writing lays them down, so the two must change
 * together. Writing first turns each value into its file form, which is where a value is refused,
 * and only then opens the way to the file.
 */
#include "settings/settings_files.h"

#include <optional>
#include <vector>

#include "platform/system/errors.h"
#include "platform/system/text_reader.h"
#include "settings/field_errors.h"

namespace tessaro {

namespace {

std::string WritableForm(const std::string& value, const std::string& field) {
    // What the files' reader would refuse is not written.
    if (value.size() > TextReader::kMaxValueBytes) {
        throw FieldError(field, "a value may be at most " +
                                    std::to_string(TextReader::kMaxValueBytes) + " bytes long");
    }
    // An empty form means that quoting is needed but impossible: a,b can be written in quotes,
    // a,"b cannot.
    std::optional<std::string> form = FieldForm(value);
    if (!form) {
        throw FieldError(field,
                         "a value with a comma, with blanks at either end or starting with a "
                         "double quote cannot also hold a double quote");
    }
    return *std::move(form);
}

// The order is the file's layout: entries 0 to 7 are the odds and entry 8 is the track name, as
// LoadRaceSettings expects.
std::vector<std::string> HorseLines(const OddsTexts& odds, const std::string& trackName) {
    std::vector<std::string> lines;
    lines.reserve(kHorses + 1);
    for (int k = 0; k < kHorses; ++k) {
        lines.push_back(WritableForm(odds[k], OddsFieldName(k)));
    }
    lines.push_back(WritableForm(trackName, kTrackNameField));
    return lines;
}

std::vector<std::string> SpeedLines(const std::string& delay) {
    return {WritableForm(delay, kStepDelayField)};
}

}  // namespace

SettingsFiles::SettingsFiles(TextFileSlot& slot, std::filesystem::path directory)
    : slot_(slot), directory_(std::move(directory)) {}

std::array<Value, kHorses + 1> SettingsFiles::ReadHorseFile() {
    // A read that throws skips the Close at its end, so the slot may still be open from an earlier
    // failure.
    slot_.Close();
    slot_.OpenForInput(HorseFilePath());
    std::array<Value, kHorses + 1> values;
    for (Value& value : values) {
        value = Value(slot_.ReadField());
    }
    slot_.Close();
    return values;
}

Value SettingsFiles::ReadSpeedFile() {
    slot_.Close();
    slot_.OpenForInput(SpeedFilePath());
    Value delay(slot_.ReadField());
    slot_.Close();
    return delay;
}

void SettingsFiles::WriteHorseFile(const OddsTexts& odds, const std::string& trackName) {
    // The lines are built before WriteTextFile is entered, so a refused value leaves the file as
    // it was.
    WriteTextFile(slot_, HorseFilePath(), HorseLines(odds, trackName));
}

void SettingsFiles::WriteSpeedFile(const std::string& delay) {
    WriteTextFile(slot_, SpeedFilePath(), SpeedLines(delay));
}

void SettingsFiles::LoadRaceSettings(RaceSettings& settings) {
    const std::array<Value, kHorses + 1> horse = ReadHorseFile();
    for (int k = 0; k < kHorses; ++k) {
        settings.Odds[k] = horse[k];
    }
    settings.TrackName = horse[kHorses];
    // When this read throws, the odds and track name are already the new ones and the step delay
    // is still the old one.
    settings.StepDelay = ReadSpeedFile();
}

void SettingsFiles::SaveRaceSettings(RaceSettings& settings, const OddsTexts& odds,
                                     const std::string& trackName, const std::string& delay) {
    // Every value is checked before the first file is touched.
    const std::vector<std::string> horseLines = HorseLines(odds, trackName);
    // This checks length and quoting only; whether the delay reads as a number is for
    // CheckStepDelay.
    const std::vector<std::string> speedLines = SpeedLines(delay);

    WriteTextFile(slot_, HorseFilePath(), horseLines);
    for (int k = 0; k < kHorses; ++k) {
        settings.Odds[k] = Value(odds[k]);
    }
    settings.TrackName = Value(trackName);

    WriteTextFile(slot_, SpeedFilePath(), speedLines);
    settings.StepDelay = Value(delay);
}

}  // namespace tessaro

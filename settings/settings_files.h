#pragma once

#include <array>
#include <filesystem>
#include <string>

#include "platform/system/text_file.h"
#include "settings/race_settings.h"

namespace tessaro {

// horse.dat (eight odds lines, then the track name) and speed.dat (the step
// delay) in one folder, read and written through the program's file slot.
// Written files are replaced whole (see ReplacementFile). A value that would not
// read back as written, because it needs quotes and holds a double quote, is
// refused with a FieldError before anything is written; every other value is
// written so that it reads back exactly, and a file whose values need no quotes
// is written in the plain form, one value per line.
class SettingsFiles {
  public:
    SettingsFiles(TextFileSlot& slot, std::filesystem::path directory);

    std::filesystem::path HorseFilePath() const { return directory_ / "horse.dat"; }
    std::filesystem::path SpeedFilePath() const { return directory_ / "speed.dat"; }

    // The first nine fields of horse.dat: eight odds values, then the track
    // name. Throws RuntimeError (file not found, input past end of file, ...).
    std::array<Value, kHorses + 1> ReadHorseFile();
    // The first field of speed.dat.
    Value ReadSpeedFile();

    void WriteHorseFile(const OddsTexts& odds, const std::string& trackName);
    void WriteSpeedFile(const std::string& delay);

    // Fills `settings` from both files, horse.dat first.
    void LoadRaceSettings(RaceSettings& settings);

    // Checks all ten values, then writes horse.dat and speed.dat in that order.
    // Each value takes its place in `settings` once its file is written, so
    // after a failure `settings` holds the values of every file that was not.
    void SaveRaceSettings(RaceSettings& settings, const OddsTexts& odds,
                          const std::string& trackName, const std::string& delay);

  private:
    TextFileSlot& slot_;
    std::filesystem::path directory_;
};

}  // namespace tessaro

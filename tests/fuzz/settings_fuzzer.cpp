// horse.dat and speed.dat made of any bytes, loaded as the program loads them.
//
// The input is horse.dat's bytes, then a NUL byte, then speed.dat's bytes; an
// input without a NUL byte has no speed.dat. Loading may fail only with the
// program's run-time errors. What loads is saved again (SaveRaceSettings of the
// loaded texts): where the writer refuses a value (FieldError) neither file may
// change; where it accepts them, loading again gives the same settings, saving
// those writes the same bytes, and no temporary file stays in the folder.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include <unistd.h>

#include "platform/system/errors.h"
#include "platform/system/text_file.h"
#include "settings/field_errors.h"
#include "settings/race_settings.h"
#include "settings/settings_files.h"

namespace {

namespace fs = std::filesystem;
using tessaro::RaceSettings;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "settings files: %s\n", what);
    std::abort();
}

// The folder the files are written to: made once for the whole run, removed
// when the process ends normally.
class ScratchFolder {
  public:
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "tessaro-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

const fs::path& Folder() {
    static const ScratchFolder folder;
    return folder.path();
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out.flush()) {
        Fail("cannot write the input files");
    }
}

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::size_t EntryCount(const fs::path& folder) {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) {
        ++count;
    }
    return count;
}

bool SameSettings(const RaceSettings& a, const RaceSettings& b) {
    return a.Odds == b.Odds && a.TrackName == b.TrackName && a.StepDelay == b.StepDelay;
}

// Saves the texts of `from` through SaveRaceSettings into `into`.
void SaveTexts(tessaro::SettingsFiles& files, RaceSettings& into, const RaceSettings& from) {
    tessaro::OddsTexts odds;
    for (int k = 0; k < tessaro::kHorses; ++k) {
        odds[k] = from.Odds[k].Text();
    }
    files.SaveRaceSettings(into, odds, from.TrackName.Text(), from.StepDelay.Text());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    const std::string horse = input.substr(0, split);
    const bool hasSpeed = split != std::string::npos;
    const std::string speed = hasSpeed ? input.substr(split + 1) : std::string();

    tessaro::TextFileSlot slot;
    tessaro::SettingsFiles files(slot, Folder());
    WriteBytes(files.HorseFilePath(), horse);
    if (hasSpeed) {
        WriteBytes(files.SpeedFilePath(), speed);
    } else {
        fs::remove(files.SpeedFilePath());
    }

    RaceSettings loaded;
    try {
        files.LoadRaceSettings(loaded);
    } catch (const tessaro::RuntimeError&) {
        return 0;
    }
    if (slot.IsOpen()) {
        Fail("a file is still open after loading");
    }
    try {
        if (!std::isfinite(tessaro::StepDelaySeconds(loaded.StepDelay))) {
            Fail("a step delay that is not a finite number of seconds");
        }
    } catch (const tessaro::TypeMismatchError&) {
    }

    RaceSettings saved = loaded;
    try {
        SaveTexts(files, saved, loaded);
    } catch (const tessaro::FieldError&) {
        if (ReadBytes(files.HorseFilePath()) != horse ||
            ReadBytes(files.SpeedFilePath()) != speed) {
            Fail("a refused save changed a file");
        }
        if (!SameSettings(saved, loaded)) {
            Fail("a refused save changed the settings");
        }
        return 0;
    }
    if (!SameSettings(saved, loaded)) {
        Fail("the saved settings are not the loaded ones");
    }
    const std::string savedHorse = ReadBytes(files.HorseFilePath());
    const std::string savedSpeed = ReadBytes(files.SpeedFilePath());

    RaceSettings reloaded;
    files.LoadRaceSettings(reloaded);
    if (!SameSettings(reloaded, loaded)) {
        Fail("saved settings load back different");
    }
    RaceSettings savedAgain = reloaded;
    SaveTexts(files, savedAgain, reloaded);
    if (ReadBytes(files.HorseFilePath()) != savedHorse ||
        ReadBytes(files.SpeedFilePath()) != savedSpeed) {
        Fail("saving the same settings twice writes different bytes");
    }
    if (EntryCount(Folder()) != 2) {
        Fail("a save left another file in the folder");
    }
    return 0;
}

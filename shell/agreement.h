#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "platform/system/text_file.h"

namespace tessaro {

// agree.dat, which says whether the licence agreement still waits for an answer,
// and license.txt, the agreement's text, both in the program's folder and read
// and written through the program's file slot.
class AgreementFiles {
  public:
    AgreementFiles(TextFileSlot& slot, std::filesystem::path directory);

    std::filesystem::path AgreeFilePath() const { return directory_ / "agree.dat"; }
    std::filesystem::path LicenseFilePath() const { return directory_ / "license.txt"; }

    // True when agree.dat's first field is exactly "no". Anything after that field
    // is ignored. Throws RuntimeError: file not found, input past end of file.
    bool AwaitingAnswer();

    // license.txt, every line followed by CR LF. A line ends at CR LF or at a lone
    // CR, and a lone LF is an ordinary character; the last line needs no line end.
    // An empty file gives an empty text. Throws RuntimeError (file not found, ...),
    // also FileTooLong past kMaxLicenseLines lines: no licence comes near that,
    // and the licence window could not show so many lines in any time a person
    // would wait.
    std::string ReadLicenseText();

    static constexpr std::size_t kMaxLicenseLines = 500'000;

    // agree.dat becomes "yes" CR LF, replacing everything it held; on failure it
    // keeps what it held. Throws RuntimeError(CannotOpenForWriting).
    void RecordAcceptance();

  private:
    TextFileSlot& slot_;
    std::filesystem::path directory_;
};

}  // namespace tessaro

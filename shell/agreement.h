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
    // also FileTooLong once the text passes kMaxLicenseBytes.
    std::string ReadLicenseText();

    // The most bytes of licence text (its lines, each with its CR LF) the gate
    // takes. A licence is a few dozen kilobytes; the licence window shows the
    // largest text it takes, in any shape, promptly and at a modest cost in
    // memory (tessaro-bench measures both).
    static constexpr std::size_t kMaxLicenseBytes = 256 * 1024;

    // agree.dat becomes "yes" CR LF, replacing everything it held; on failure it
    // keeps what it held. Throws RuntimeError(CannotOpenForWriting).
    void RecordAcceptance();

  private:
    TextFileSlot& slot_;
    std::filesystem::path directory_;
};

}  // namespace tessaro

#include "shell/agreement.h"

#include <array>

#include "platform/system/errors.h"

namespace tessaro {

AgreementFiles::AgreementFiles(TextFileSlot& slot, std::filesystem::path directory)
    : slot_(slot), directory_(std::move(directory)) {}

bool AgreementFiles::AwaitingAnswer() {
    slot_.Close();
    slot_.OpenForInput(AgreeFilePath());
    const std::string state = slot_.ReadField();
    slot_.Close();
    return state == "no";
}

std::string AgreementFiles::ReadLicenseText() {
    slot_.Close();
    slot_.OpenForInput(LicenseFilePath());
    std::string text;
    for (std::size_t lines = 0; !slot_.AtEndOfFile(); ++lines) {
        if (lines == kMaxLicenseLines) {
            throw RuntimeError(ErrorKind::FileTooLong, LicenseFilePath(),
                               "over " + std::to_string(kMaxLicenseLines) + " lines");
        }
        text += slot_.ReadLine();
        text += "\r\n";
    }
    slot_.Close();
    return text;
}

void AgreementFiles::RecordAcceptance() {
    WriteTextFile(slot_, AgreeFilePath(), std::array<std::string, 1>{"yes"});
}

}  // namespace tessaro

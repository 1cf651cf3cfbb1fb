/*
 * Keeps the agreement's answer and text in two files reached through one borrowed slot, which both
 * readers close before opening and again after reading.
 */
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
    while (!slot_.AtEndOfFile()) {
        text += slot_.ReadLine();
        text += "\r\n";
        // The test follows the append, so exactly 262144 bytes pass and one more is refused; the
        // slot is closed before the throw so that it is not left open.
        if (text.size() > kMaxLicenseBytes) {
            slot_.Close();
            throw RuntimeError(ErrorKind::FileTooLong, LicenseFilePath(),
                               "over " + std::to_string(kMaxLicenseBytes) + " bytes");
        }
    }
    slot_.Close();
    return text;
}

void AgreementFiles::RecordAcceptance() {
    WriteTextFile(slot_, AgreeFilePath(), std::array<std::string, 1>{"yes"});
}

}  // namespace tessaro

#pragma once

// The manual back-end (types 0 and 6 to 255, and type 5 before Netscape starts):
// saves a copy of the attachment where the user chooses, and the Netscape start.

#include <string>

class QWidget;

namespace mail {

class TSaveAtt;

// Saves a copy of `attachmentPath` through `saveDialog`. 0 (also when the user
// cancels); 11 when the attachment does not exist; 13 when the copy cannot be
// written (nothing is stored or announced then).
int manualSend(TSaveAtt& saveDialog, const std::string& attachmentPath);

// Starts the Netscape mail program (ExeName) on "mailto:" + address.
void startNetscape(const std::string& recipientAddress);

// The filter and extension the save dialog uses for an attachment name.
struct SaveFilter {
    std::string filter;    // "Zinga files (*.zga)|*.zga"
    std::string extension; // ".zga"
};
SaveFilter saveFilterFor(const std::string& name);

} // namespace mail

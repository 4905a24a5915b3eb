#pragma once

class TfrmBaseHR;

// The Scan of an employee screen's attachments: proposes the next free number in the shared
// attachments folder, shows the scan dialog and, when it wrote a file, registers the file for
// the screen's page through the attachment dialog ("Scan Attachment"); the attachments list
// is then read again. True when a file was scanned.
bool ScanNewAttachment(TfrmBaseHR &screen);

// The one road by which quonda-cli reads a list and changes it: the document's own open step,
// the change, and the document's own save step, so that the file ends as the window would
// leave it and every refusal and failure speaks with the window's messages.
#pragma once

#include <QString>
#include <functional>

class CQuondaDoc;

enum class ChangeResult {
    Changed,
    Unchanged,  // nothing to write; the file is left alone
    Refused,    // the change could not be done and has been reported; nothing is written
};

// Reads the list at path into doc, which is then the document of that file. With createMissing,
// a path where nothing exists gives a new, empty list to be written there. False, reported,
// when the file cannot be read.
bool OpenList(CQuondaDoc& doc, const QString& path, bool createMissing);

// Reads the list at path, lets change alter it, and saves it when it changed. When another
// writer saved the list in between, the two versions are merged by the tasks' identities and
// both changes kept; a file that became another list, or one this program cannot read, is
// left as it is and the command refused. Returns the exit status.
int ChangeList(const QString& path, bool createMissing,
               const std::function<ChangeResult(CQuondaDoc&)>& change);

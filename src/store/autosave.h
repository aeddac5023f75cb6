// The save after every change of a list: the board, quonda-cli and the sync keep a list's file
// up to date with its document through this one step.
#pragma once

class CDocument;

// Saves the document to its file when it has one, whatever its title, unless another program
// changed that file since (then the document decides, see CDocument::SaveToOwnFile); a failure
// is reported by the save itself. True when the file holds the document, or there is no file.
bool AutoSave(CDocument& doc);

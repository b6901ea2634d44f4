#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// The help engine. A help file is named without a directory ("torvi103.hlp"); the
// document that stands for it here is an HTML file of the same base name ("torvi103.html"),
// looked for in the data directories (platform::dataDirectories: beside the executable, then
// ../share/torvi from it, then the configured install directory).
namespace widgets {

// The HTML document's name for helpFile.
QString helpDocumentName(const QString &helpFile);

// The full path of the document for helpFile, or the empty text when none is found.
QString findHelpDocument(const QString &helpFile);

// Shows the document for helpFile at its contents in the help window of owner (a window
// with back and forward, `HelpWindow`, owned by owner and reused while it is open). When
// no document is found, shows a message naming the document and the places searched.
void showHelpContents(QWidget *owner, const QString &helpFile);

} // namespace widgets

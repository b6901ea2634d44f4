#pragma once

class QTextBrowser;

namespace widgets {

// Has assistive tools see view's document as a screen reader walks a page, instead of one
// text: the view is a document (role Document, its accessible name) whose children are its
// headings and paragraphs in order (roles Heading and Paragraph, a table cell being a
// paragraph), each named by its text, and whose links are children of their paragraph
// (role Link, named by their text) that activate as a click would. The view's text, caret
// and selection stay readable, with every paragraph, table and cell boundary read as a
// line break. The parts follow the document when it changes.
void exposeDocumentStructure(QTextBrowser &view);

} // namespace widgets

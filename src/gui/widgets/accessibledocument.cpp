/*
 * Gives a QTextBrowser a structure that screen readers can walk: headings and paragraphs as the
 * document's children and links as children of their paragraph, each of which can be pressed. An
 * Outline, a child object of the view, builds this part list from the document's blocks and
 * fragments only when first asked, along with a copy of the raw text whose offsets equal document
 * positions. exposeDocumentStructure attaches the outline and installs, once, a factory that
 * returns a DocumentInterface for any text browser that has one. That interface serves the view's
 * text, caret and selection, and it hands out PartInterfaces that the outline registers on demand.
 * Any change to the document makes the outline drop its parts and delete those interfaces, and a
 * generation counter marks any interface still held as invalid.
 */
#include "gui/widgets/accessibledocument.h"

#include <QAccessibleWidget>
#include <QDesktopServices>
#include <QPointer>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <vector>

namespace widgets {

namespace {

// outlineOf finds a view's outline among its direct children by this name.
constexpr char OutlineName[] = "torviDocumentOutline";

// What a reader hears of the document's characters, one for one, so that offsets stay the
// document's positions: the marks of paragraphs, lines, tables and cells are line breaks.
QChar readable(QChar c)
{
    // Each character maps to exactly one character, so the converted text is as long as the raw
    // text and offset i is still document position i.
    switch (c.unicode()) {
    case QChar::ParagraphSeparator:
    case QChar::LineSeparator:
    case 0xfdd0: // QTextBeginningOfFrame
    case 0xfdd1: // QTextEndOfFrame
        return QLatin1Char('\n');
    case QChar::Nbsp:
    case QChar::ObjectReplacementCharacter:
        // A non-breaking space and an embedded object such as an image are read as plain spaces.
        return QLatin1Char(' ');
    default:
        return c;
    }
}

QString readable(QString text)
{
    for (QChar &c : text)
        c = readable(c);
    return text;
}

// One heading, paragraph or link of the document: [start, end) in document positions.
struct Part
{
    QAccessible::Role role = QAccessible::Paragraph;
    QString text;
    int start = 0;
    int end = 0;
    QString href;           // a link's target as written
    int parent = -1;        // a link's paragraph
    QList<int> links;       // a paragraph's links
    // Zero means no interface has been registered for this part yet.
    QAccessible::Id id = 0; // its interface, once asked for
};

// The parts of one view's document, made when first asked for and again after a change.
class Outline : public QObject
{
public:
    explicit Outline(QTextBrowser &view) : QObject(&view), m_view(&view)
    {
        setObjectName(QLatin1String(OutlineName));
        // Any edit throws the parts away; the next request rebuilds them.
        connect(view.document(), &QTextDocument::contentsChanged, this, &Outline::forget);
    }
    // Forgetting on destruction deletes every interface still registered for a part.
    ~Outline() override { forget(); }
    Outline(const Outline &) = delete;
    Outline &operator=(const Outline &) = delete;

    QTextBrowser *view() const { return m_view; }
    const std::vector<Part> &parts()
    {
        if (!m_made)
            make();
        return m_parts;
    }
    const QList<int> &top()
    {
        // Called only so the parts, and with them the top list and text, are made.
        parts();
        return m_top;
    }
    const QString &text()
    {
        parts();
        return m_text;
    }
    // Counts the times the parts were dropped; a PartInterface compares it with the value it was
    // made under.
    int generation() const { return m_generation; }
    QAccessibleInterface *interfaceOf(int part);
    // The part (a link before its paragraph) at a document position, or -1.
    int partAt(int position)
    {
        const std::vector<Part> &all = parts();
        for (int i = 0; i < static_cast<int>(all.size()); ++i) {
            // Links are tried first with half-open ranges, so a position inside a link answers the
            // link even though its paragraph covers it too.
            if (all[i].role == QAccessible::Link && position >= all[i].start &&
                position < all[i].end)
                return i;
        }
        for (int i = 0; i < static_cast<int>(all.size()); ++i) {
            // Paragraphs include their end, the block separator: for a paragraph [0, 10] holding a
            // link [3, 7), position 5 gives the link while 7 and 10 give the paragraph.
            if (all[i].role != QAccessible::Link && position >= all[i].start &&
                position <= all[i].end)
                return i;
        }
        return -1;
    }

private:
    void make();
    void forget()
    {
        // Registered interfaces are deleted first, then the generation is raised so any
        // PartInterface still in a reader's hands reports itself invalid.
        for (const Part &part : m_parts) {
            if (part.id)
                QAccessible::deleteAccessibleInterface(part.id);
        }
        m_parts.clear();
        m_top.clear();
        m_text.clear();
        m_made = false;
        ++m_generation;
    }

    QPointer<QTextBrowser> m_view;
    std::vector<Part> m_parts;
    QList<int> m_top;
    QString m_text;
    bool m_made = false;
    int m_generation = 0;
};

void Outline::make()
{
    m_made = true;
    const QTextDocument *document = m_view->document();
    // The whole raw text, converted one for one, is what characterCount and text(start, end)
    // serve.
    m_text = readable(document->toRawText());
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QString text = readable(block.text()).trimmed();
        // A block that is empty or only whitespace gives no part but still takes up its positions.
        if (text.isEmpty())
            continue;
        Part paragraph;
        paragraph.role =
            block.blockFormat().headingLevel() > 0 ? QAccessible::Heading : QAccessible::Paragraph;
        paragraph.text = text;
        paragraph.start = block.position();
        // A block's length counts its separator, so a block at 10 holding "abc" has length 4 and
        // ends at 13.
        paragraph.end = block.position() + block.length() - 1;
        const int index = static_cast<int>(m_parts.size());
        m_parts.push_back(paragraph);
        // Only headings and paragraphs go into the top list; links are reached through their
        // paragraph.
        m_top.append(index);
        // Links, a run of fragments with one target being one link.
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            // Anchors that only name a target and lead nowhere are not links.
            if (!format.isAnchor() || format.anchorHref().isEmpty())
                continue;
            Part &last = m_parts.back();
            // The role check keeps the first link from merging into the paragraph itself, which is
            // the last part until a link is added.
            if (last.role == QAccessible::Link && last.href == format.anchorHref() &&
                last.end == fragment.position()) {
                // Fragments with one target that meet are one link: "ab" bold at 5 and "cd" plain
                // at 7 with the same href give one link [5, 9).
                last.end += fragment.length();
                last.text += readable(fragment.text());
                continue;
            }
            Part link;
            link.role = QAccessible::Link;
            link.text = readable(fragment.text());
            link.start = fragment.position();
            link.end = fragment.position() + fragment.length();
            link.href = format.anchorHref();
            link.parent = index;
            // The new link's index is the current size, recorded before it is pushed.
            m_parts[index].links.append(static_cast<int>(m_parts.size()));
            m_parts.push_back(link);
        }
    }
    // Trimming waits until all fragments are joined, so spaces between fragments inside a link are
    // kept.
    for (Part &part : m_parts)
        part.text = part.text.trimmed();
}

Outline *outlineOf(QTextBrowser *view)
{
    // A null view has no outline.
    return view ? view->findChild<Outline *>(QLatin1String(OutlineName), Qt::FindDirectChildrenOnly)
                : nullptr;
}

// The view's rectangle of document positions [start, end), on the screen.
QRect screenRect(QTextBrowser &view, int start, int end)
{
    QTextCursor cursor(view.document());
    cursor.setPosition(start);
    const QRect first = view.cursorRect(cursor);
    // The end is never taken before the start, so an empty range gives the caret rectangle at
    // start.
    cursor.setPosition(std::max(start, end));
    const QRect last = view.cursorRect(cursor);
    QRect rect = first.united(last);
    // When the end lies on a lower line than the start, the rectangle spans the viewport's full
    // width, since the text wraps between them.
    if (last.top() > first.top()) { // over several lines: their whole width
        rect.setLeft(0);
        rect.setRight(view.viewport()->width() - 1);
    }
    // cursorRect is in viewport coordinates; the result is moved to the screen.
    return QRect(view.viewport()->mapToGlobal(rect.topLeft()), rect.size());
}

// Goes where the link leads, as a click on it does.
void activate(QTextBrowser &view, const QString &href)
{
    // The href is resolved against the current source, so a relative link leads where it would
    // when clicked.
    const QUrl url = view.source().resolved(QUrl(href));
    const QString scheme = url.scheme();
    // Only when the view opens external links and the target has a scheme other than file or qrc
    // does it go to the desktop; everything else loads in the view.
    if (view.openExternalLinks() && !scheme.isEmpty() && scheme != QLatin1String("file") &&
        scheme != QLatin1String("qrc")) {
        QDesktopServices::openUrl(url);
        return;
    }
    view.setSource(url);
    // The caret follows, so that a reader goes on reading from the target.
    const QString anchor = url.fragment();
    if (anchor.isEmpty())
        return;
    for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            // The first fragment, in document order, that carries the anchor's name takes the
            // caret; if none does, the caret stays where setSource left it.
            if (it.fragment().charFormat().anchorNames().contains(anchor)) {
                QTextCursor cursor(view.document());
                cursor.setPosition(it.fragment().position());
                view.setTextCursor(cursor);
                return;
            }
        }
    }
}

// One heading, paragraph or link, alive while its document is unchanged.
class PartInterface : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    // The generation at creation decides how long the interface stays valid.
    PartInterface(Outline &outline, int index)
        : m_outline(&outline), m_generation(outline.generation()), m_index(index)
    {
    }

    bool isValid() const override
    {
        // Valid only while the outline and view exist and the document has not changed since the
        // interface was made.
        return m_outline && m_outline->view() && m_outline->generation() == m_generation;
    }
    // A part has no QObject of its own, so its window is found through the view.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override
    {
        return isValid() ? m_outline->view()->window()->windowHandle() : nullptr;
    }
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation) const override
    {
        return {};
    }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        // Only links are children, so a paragraph finds links under the point and a link, with no
        // links of its own, finds nothing.
        for (int i = 0; i < childCount(); ++i) {
            QAccessibleInterface *link = child(i);
            if (link && link->rect().contains(x, y))
                return link;
        }
        return nullptr;
    }
    QAccessibleInterface *parent() const override
    {
        if (!isValid())
            return nullptr;
        const int above = part().parent;
        // A heading or paragraph has parent -1 and belongs to the view's interface; a link belongs
        // to its paragraph's interface.
        return above < 0 ? QAccessible::queryAccessibleInterface(m_outline->view())
                         : m_outline->interfaceOf(above);
    }
    QAccessibleInterface *child(int index) const override
    {
        if (!isValid() || index < 0 || index >= part().links.size())
            return nullptr;
        return m_outline->interfaceOf(part().links.at(index));
    }
    int childCount() const override
    {
        return isValid() ? static_cast<int>(part().links.size()) : 0;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (int i = 0; i < childCount(); ++i) {
            if (this->child(i) == child)
                return i;
        }
        return -1;
    }
    QString text(QAccessible::Text kind) const override
    {
        if (!isValid())
            return QString();
        if (kind == QAccessible::Name)
            return part().text;
        // A link's description is its target as written, not resolved.
        if (kind == QAccessible::Description && part().role == QAccessible::Link)
            return part().href;
        return QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!isValid())
            return QRect();
        return screenRect(*m_outline->view(), part().start, part().end);
    }
    QAccessible::Role role() const override
    {
        return isValid() ? part().role : QAccessible::NoRole;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.readOnly = true;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        QTextBrowser *view = m_outline->view();
        const QRect onScreen(view->viewport()->mapToGlobal(QPoint(0, 0)), view->viewport()->size());
        state.invisible = !view->isVisible();
        // A part counts as offscreen when the view is hidden or its rectangle does not meet the
        // visible viewport, for example when scrolled away.
        state.offscreen = state.invisible || !onScreen.intersects(rect());
        state.linked = part().role == QAccessible::Link;
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The press action is offered only by a valid link; headings and paragraphs offer no
        // action interface.
        if (type == QAccessible::ActionInterface && isValid() && part().role == QAccessible::Link)
            return static_cast<QAccessibleActionInterface *>(this);
        return nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        if (name == pressAction() && isValid() && part().role == QAccessible::Link)
            activate(*m_outline->view(), part().href);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    // Parts are rebuilt only after a forget, which changes the generation, so after the isValid
    // check m_index still points into the list it was made for.
    const Part &part() const { return m_outline->parts().at(static_cast<size_t>(m_index)); }

    QPointer<Outline> m_outline;
    int m_generation = 0;
    int m_index = 0;
};

QAccessibleInterface *Outline::interfaceOf(int index)
{
    std::vector<Part> &all = m_parts;
    // Parts must already be made; an index outside the list gives null.
    if (!m_made || index < 0 || index >= static_cast<int>(all.size()))
        return nullptr;
    Part &part = all[static_cast<size_t>(index)];
    // Each part is registered once and its id kept; later requests return the same interface until
    // forget deletes it.
    if (!part.id)
        part.id = QAccessible::registerAccessibleInterface(new PartInterface(*this, index));
    return QAccessible::accessibleInterface(part.id);
}

// The view: a document whose children are its parts, and whose text is the document's.
class DocumentInterface : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit DocumentInterface(QTextBrowser *view) : QAccessibleWidget(view, QAccessible::Document)
    {
    }

    QAccessibleInterface *child(int index) const override
    {
        // The document's children are the top list only, that is, headings and paragraphs.
        Outline *outline = outlineOf(view());
        if (!outline || index < 0 || index >= outline->top().size())
            return nullptr;
        return outline->interfaceOf(outline->top().at(index));
    }
    int childCount() const override
    {
        Outline *outline = outlineOf(view());
        return outline ? static_cast<int>(outline->top().size()) : 0;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (int i = 0; i < childCount(); ++i) {
            if (this->child(i) == child)
                return i;
        }
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        Outline *outline = outlineOf(view());
        if (!outline)
            return nullptr;
        const QPoint inView = view()->viewport()->mapFromGlobal(QPoint(x, y));
        if (!view()->viewport()->rect().contains(inView))
            return nullptr;
        // A link under the point is answered by its paragraph, since only paragraphs are the
        // document's direct children.
        int part = outline->partAt(view()->cursorForPosition(inView).position());
        if (part >= 0 && outline->parts().at(static_cast<size_t>(part)).parent >= 0)
            part = outline->parts().at(static_cast<size_t>(part)).parent;
        return part >= 0 ? outline->interfaceOf(part) : nullptr;
    }
    QAccessible::State state() const override
    {
        // The widget's state is kept and marked read-only, multi-line and with selectable text.
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        state.multiLine = true;
        state.selectableText = true;
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // The text, caret and selection of the view.
    void selection(int index, int *start, int *end) const override
    {
        *start = *end = 0;
        const QTextCursor cursor = view()->textCursor();
        // At most one selection exists, at index 0; anything else gives the empty range 0 to 0.
        if (index == 0 && cursor.hasSelection()) {
            *start = cursor.selectionStart();
            *end = cursor.selectionEnd();
        }
    }
    int selectionCount() const override { return view()->textCursor().hasSelection() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int) override
    {
        QTextCursor cursor = view()->textCursor();
        cursor.clearSelection();
        view()->setTextCursor(cursor);
    }
    void setSelection(int, int start, int end) override
    {
        // The anchor goes at start and the caret at end, both clamped to the text, so a reversed
        // range selects backwards.
        QTextCursor cursor(view()->document());
        cursor.setPosition(clamped(start));
        cursor.setPosition(clamped(end), QTextCursor::KeepAnchor);
        view()->setTextCursor(cursor);
    }
    int cursorPosition() const override { return view()->textCursor().position(); }
    void setCursorPosition(int position) override
    {
        QTextCursor cursor(view()->document());
        cursor.setPosition(clamped(position));
        view()->setTextCursor(cursor);
    }
    QString text(int start, int end) const override
    {
        Outline *outline = outlineOf(view());
        // A negative start or an end before start gives no text; an end past the text is cut off
        // by mid.
        if (!outline || start < 0 || end < start)
            return QString();
        return outline->text().mid(start, end - start);
    }
    int characterCount() const override
    {
        Outline *outline = outlineOf(view());
        return outline ? static_cast<int>(outline->text().size()) : 0;
    }
    QRect characterRect(int offset) const override
    {
        // The caret rectangle has no useful width, so the font's average character width is used.
        QRect rect = screenRect(*view(), clamped(offset), clamped(offset));
        rect.setWidth(view()->fontMetrics().averageCharWidth());
        return rect;
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        const QPoint inView = view()->viewport()->mapFromGlobal(point);
        // -1 means the point is outside the viewport.
        if (!view()->viewport()->rect().contains(inView))
            return -1;
        return view()->cursorForPosition(inView).position();
    }
    void scrollToSubstring(int start, int) override
    {
        QTextCursor cursor(view()->document());
        // Only the start is used: the caret goes there and the view scrolls to show it.
        cursor.setPosition(clamped(start));
        view()->setTextCursor(cursor);
        view()->ensureCursorVisible();
    }
    QString attributes(int offset, int *start, int *end) const override
    {
        *start = *end = offset;
        return QString();
    }

    using QAccessibleWidget::text;

private:
    QTextBrowser *view() const { return static_cast<QTextBrowser *>(widget()); }
    // With no outline characterCount is 0, so every position clamps to 0.
    int clamped(int position) const { return std::clamp(position, 0, characterCount()); }
};

QAccessibleInterface *documentOf(const QString &, QObject *object)
{
    auto *view = qobject_cast<QTextBrowser *>(object);
    // A view without an outline gets null here, so Qt builds its usual interface for it.
    if (!view || !outlineOf(view))
        return nullptr;
    return new DocumentInterface(view);
}

} // namespace

void exposeDocumentStructure(QTextBrowser &view)
{
    // The factory is installed once, however many views are exposed.
    static const bool installed = [] {
        QAccessible::installFactory(documentOf);
        return true;
    }();
    Q_UNUSED(installed);
    // A second call for the same view does nothing.
    if (outlineOf(&view))
        return;
    new Outline(view);
    // An interface Qt made for the view before is dropped, so that the next one is ours.
    if (QAccessibleInterface *made = QAccessible::queryAccessibleInterface(&view);
        made && made->role() != QAccessible::Document)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

} // namespace widgets

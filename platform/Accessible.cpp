/*
 * Answers a screen reader's questions from a table that maps each declared widget to its role,
 * parent, children, name source and mark. The SetAccessible functions fill that table, Qt calls
 * Factory when it needs an interface, and the interface looks its widget up again at each
 * question, so a later declaration shows without a new interface. Where the table has no entry,
 * the answers mostly come from QAccessibleWidget. A plain widget has to be declared before Qt
 * first asks about it, because Qt keeps the interface it once made for an object.
 */
#include "Accessible.h"

#include "AccessibleInterfaces.h"
#include "Application.h"
#include "Label.h"
#include "Picture.h"
#include "ScrollBar.h"
#include "StringGrid.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

namespace platform {

namespace {

// What a window declared about one of its widgets.
struct Node {
    // NoRole means no role was given; the interface then answers with the one it was constructed
    // with.
    QAccessible::Role role = QAccessible::NoRole;
    // Turns null when the parent is destroyed, after which the child falls back to its parent in
    // the widget tree.
    QPointer<QWidget> parent;
    QList<QPointer<QWidget>> children;
    bool holdsChildren = false;
    bool markable = false; // one of a group whose current one is marked
    bool current = false;
    std::function<QString()> name;
    QPointer<TLabel> standIn;
};

QHash<const QWidget*, Node>& Nodes() {
    static QHash<const QWidget*, Node> nodes;
    return nodes;
}

// Finds or creates the entry. The reference holds only until the next insertion, so callers use it
// at once and do not keep it.
Node& NodeOf(QWidget* widget) {
    auto found = Nodes().find(widget);
    if (found == Nodes().end()) {
        found = Nodes().insert(widget, Node{});
        // Connected once per entry, as it is created. Without the removal, a new widget allocated
        // at the same address would inherit the role and children of the destroyed one. The
        // pointer serves only as a key here and is not dereferenced.
        QObject::connect(widget, &QObject::destroyed, [widget] { Nodes().remove(widget); });
    }
    return *found;
}

// Never inserts, unlike NodeOf: a mere question must not turn an undeclared widget into a declared
// one, since a null result is what sends the interfaces back to Qt's own answers.
const Node* FindNode(const QWidget* widget) {
    const auto found = Nodes().constFind(widget);
    return found == Nodes().constEnd() ? nullptr : &*found;
}

// A label with an empty caption shows nothing and is no control a user can reach.
bool Exposed(const QWidget* widget) {
    const auto* label = qobject_cast<const TLabel*>(widget);
    return label == nullptr || !label->Caption().isEmpty();
}

// A picture control shows a picture while it is shown and holds one, or is decoding the one it
// was given: a screen reader hears of the selected item's picture at once, not when its pixels
// are ready.
bool ShowsPicture(const QWidget* widget) {
    const auto* picture = qobject_cast<const TImage*>(widget);
    return picture != nullptr && !picture->isHidden() &&
           (picture->HasPicture() || picture->Loading());
}

// Decides both whether the press action is listed and whether it is carried out, so the two cannot
// disagree.
bool Pressable(QAccessible::Role role) {
    return role == QAccessible::PushButton || role == QAccessible::PageTab ||
           role == QAccessible::Link;
}

void Send(QAccessibleEvent& event) {
    QAccessible::updateAccessibility(&event);
}

QAccessibleInterface* Factory(const QString& className, QObject* object) {
    if (object == nullptr || !object->isWidgetType()) {
        return nullptr;
    }
    auto* widget = static_cast<QWidget*>(object);
    // The name from the meta-object includes the namespace. These three controls get their
    // interfaces whether or not a window declared them.
    if (className == QLatin1String("platform::TStringGrid")) {
        return new ListInterface(static_cast<TStringGrid*>(widget));
    }
    if (className == QLatin1String("platform::TScrollBar")) {
        return new ScrollBarInterface(static_cast<TScrollBar*>(widget));
    }
    if (className == QLatin1String("platform::TLabel")) {
        return new LabelInterface(static_cast<TLabel*>(widget));
    }
    if (FindNode(widget) != nullptr) {
        return new ControlInterface(widget,
                                    widget->isWindow() ? QAccessible::Window : QAccessible::Client);
    }
    // Null leaves the object to Qt's other factories, which is how undeclared widgets keep their
    // standard interface.
    return nullptr;
}

} // namespace

void InstallAccessibility() {
    QAccessible::installFactory(Factory);
}

void SetAccessibleRole(QWidget* control, QAccessible::Role role) {
    NodeOf(control).role = role;
}

void SetAccessibleChildren(QWidget* parent, const QList<QWidget*>& children) {
    // The children first: adding a node may move the others in the table.
    for (QWidget* child : children) {
        NodeOf(child).parent = parent;
    }
    Node& node = NodeOf(parent);
    node.holdsChildren = true;
    // Replaces any list given before; the order here is the order of the child indexes.
    node.children = {children.cbegin(), children.cend()};
}

void SetAccessibleCurrent(QWidget* control, bool current) {
    Node& node = NodeOf(control);
    // Set ahead of the early return: a button first marked with false changes nothing and sends no
    // event, yet must become checkable.
    node.markable = true;
    if (node.current == current) {
        return;
    }
    // Stored before the event goes out, because a listener may ask for the state while handling
    // it.
    node.current = current;
    QAccessible::State changed;
    // The bits tell which states changed, not their new values. Both are set because the mark
    // reads as checked on a push button and as selected on a page tab.
    changed.checked = true;
    changed.selected = true;
    QAccessibleStateChangeEvent event(control, changed);
    Send(event);
}

void SetAccessibleNameSource(QWidget* control, std::function<QString()> name) {
    NodeOf(control).name = std::move(name);
}

void SetAccessibleStandIn(TImage* picture, TLabel* standIn) {
    NodeOf(picture).standIn = standIn;
}

// Expects the label to hold its new caption already; wasEmpty describes the old one.
void AccessibleCaptionChanged(TLabel* label, bool wasEmpty) {
    const Node* node = FindNode(label);
    if (node == nullptr || !QAccessible::isActive()) {
        return; // not in any declared tree, or nobody listens
    }
    QAccessibleEvent renamed(label, QAccessible::NameChanged);
    Send(renamed);
    // Only a switch between empty and not empty alters the parent's children: from "" to "A"
    // compares true with false and sends the reorder, from "A" to "B" compares false with false
    // and sends none.
    if (wasEmpty != label->Caption().isEmpty() && node->parent != nullptr) {
        QAccessibleEvent reordered(node->parent.data(), QAccessible::ObjectReorder);
        Send(reordered);
    }
}

// ---------------------------------------------------------------------------------------------

ControlInterface::ControlInterface(QWidget* widget, QAccessible::Role ownRole)
    : QAccessibleWidget(widget, ownRole), ownRole_(ownRole) {}

QAccessible::Role ControlInterface::role() const {
    const Node* node = FindNode(widget());
    return node != nullptr && node->role != QAccessible::NoRole ? node->role : ownRole_;
}

QString ControlInterface::text(QAccessible::Text t) const {
    const Node* node = FindNode(widget());
    if (t == QAccessible::Name && node != nullptr) {
        if (node->standIn != nullptr && !ShowsPicture(widget())) {
            return WithoutAccelerators(node->standIn->Caption());
        }
        if (node->name) {
            return node->name();
        }
    }
    return QAccessibleWidget::text(t);
}

QAccessible::State ControlInterface::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    const Node* node = FindNode(widget());
    if (node == nullptr) {
        return state;
    }
    if (node->standIn != nullptr && !ShowsPicture(widget()) && !node->standIn->isHidden() &&
        !node->standIn->Caption().isEmpty()) {
        state.invisible = false; // the stand-in shows where the picture is
    }
    // Asks role() and not the node, so a role the interface brought itself counts too. For roles
    // other than these two the mark has no effect.
    switch (role()) {
    case QAccessible::PushButton:
        state.checkable = node->markable;
        state.checked = node->current;
        break;
    case QAccessible::PageTab:
        state.selectable = true;
        state.selected = node->current;
        break;
    default:
        break;
    }
    return state;
}

QAccessibleInterface* ControlInterface::parent() const {
    const Node* node = FindNode(widget());
    if (node != nullptr && node->parent != nullptr) {
        return QAccessible::queryAccessibleInterface(node->parent.data());
    }
    return QAccessibleWidget::parent();
}

// Filters the declared list afresh at each call, dropping destroyed widgets and labels with an
// empty caption. Count, child and index all go through it and so agree: with A, an empty label and
// B declared, the count is 2, child 1 is B and the index of B is 1. Hidden widgets stay in.
QList<QWidget*> ControlInterface::ExposedChildren() const {
    QList<QWidget*> exposed;
    const Node* node = FindNode(widget());
    if (node == nullptr) {
        return exposed;
    }
    for (const QPointer<QWidget>& child : node->children) {
        if (child != nullptr && Exposed(child)) {
            exposed.append(child.data());
        }
    }
    return exposed;
}

int ControlInterface::childCount() const {
    const Node* node = FindNode(widget());
    if (node != nullptr && node->holdsChildren) {
        return int(ExposedChildren().size());
    }
    // A control that declares no children has none: what it is made of is its own business.
    return node != nullptr ? 0 : QAccessibleWidget::childCount();
}

QAccessibleInterface* ControlInterface::child(int index) const {
    const Node* node = FindNode(widget());
    if (node == nullptr) {
        return QAccessibleWidget::child(index);
    }
    const QList<QWidget*> children = ExposedChildren();
    return index >= 0 && index < children.size()
               ? QAccessible::queryAccessibleInterface(children[index])
               : nullptr;
}

int ControlInterface::indexOfChild(const QAccessibleInterface* child) const {
    const Node* node = FindNode(widget());
    if (node == nullptr) {
        return QAccessibleWidget::indexOfChild(child);
    }
    // List items have no object behind them and end here. Past this check the pointer is only
    // compared, and a widget that is not among the exposed children also gives -1.
    if (child == nullptr || child->object() == nullptr || !child->object()->isWidgetType()) {
        return -1;
    }
    return int(ExposedChildren().indexOf(static_cast<QWidget*>(child->object())));
}

QAccessibleInterface* ControlInterface::focusChild() const {
    // The focus widget of a window is reached through the declared tree, which may skip the
    // widgets between them.
    if (widget()->isWindow()) {
        if (QWidget* focus = widget()->focusWidget()) {
            if (QAccessibleInterface* focused = QAccessible::queryAccessibleInterface(focus)) {
                // Goes one level further down, so that with the focus in the list the window
                // reports the current item and not the list as a whole.
                QAccessibleInterface* inner = focused->focusChild();
                return inner != nullptr ? inner : focused;
            }
        }
    }
    return QAccessibleWidget::focusChild();
}

QStringList ControlInterface::actionNames() const {
    QStringList names;
    if (Pressable(role())) {
        names << pressAction();
    }
    return names + QAccessibleWidget::actionNames();
}

void ControlInterface::doAction(const QString& actionName) {
    if (actionName != pressAction() || !Pressable(role())) {
        QAccessibleWidget::doAction(actionName);
        return;
    }
    // What a click does, the pointer moving onto the control first: a label's handlers run on
    // the press (sections) or on the click (tabs).
    Guarded([this] {
        // A label gets the press as well as the click, a picture only the click. Any other widget
        // with a pressable role does nothing here.
        if (auto* label = qobject_cast<TLabel*>(widget())) {
            emit label->MouseMove();
            emit label->MouseDown(Qt::LeftButton);
            emit label->Click();
        } else if (auto* picture = qobject_cast<TImage*>(widget())) {
            emit picture->MouseMove();
            emit picture->Click();
        }
    });
}

// ---------------------------------------------------------------------------------------------

LabelInterface::LabelInterface(TLabel* label) : ControlInterface(label, QAccessible::StaticText) {}

void* LabelInterface::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface) {
        // The cast moves the pointer to the second base class. Returning this directly as void*
        // would hand Qt the address of the wrong part of the object.
        return static_cast<QAccessibleTextInterface*>(this);
    }
    return ControlInterface::interface_cast(type);
}

QString LabelInterface::text(QAccessible::Text t) const {
    const auto* label = static_cast<const TLabel*>(widget());
    const Node* node = FindNode(label);
    // The caption is the name only when neither an accessible name nor a name source was set;
    // otherwise the base class chooses between those.
    if (t == QAccessible::Name && label->accessibleName().isEmpty() &&
        (node == nullptr || !node->name)) {
        return Plain();
    }
    if (t == QAccessible::Description && label->accessibleDescription().isEmpty()) {
        return label->Hint();
    }
    return ControlInterface::text(t);
}

// The single source for the label's name, length and substrings, so offsets count characters after
// the accelerator marks are taken out.
QString LabelInterface::Plain() const {
    return WithoutAccelerators(static_cast<const TLabel*>(widget())->Caption());
}

void LabelInterface::selection(int /*selectionIndex*/, int* startOffset, int* endOffset) const {
    *startOffset = 0;
    *endOffset = 0;
}

QString LabelInterface::text(int startOffset, int endOffset) const {
    const QString plain = Plain();
    // Offsets out of range are clamped, and a negative end means the end of the text. For "Print",
    // 1 to 3 gives "ri", 2 to -1 gives "int", and 4 to 2 gives nothing because the end is raised
    // to the start.
    const int start = std::clamp(startOffset, 0, int(plain.size()));
    const int end =
        endOffset < 0 ? int(plain.size()) : std::clamp(endOffset, start, int(plain.size()));
    return plain.mid(start, end - start);
}

int LabelInterface::characterCount() const {
    return int(Plain().size());
}

QRect LabelInterface::characterRect(int /*offset*/) const {
    // Positions of single characters are not offered: the rectangle is empty, and offsetAtPoint
    // finds no character anywhere.
    return {};
}

int LabelInterface::offsetAtPoint(const QPoint& /*point*/) const {
    return -1;
}

QString LabelInterface::attributes(int offset, int* startOffset, int* endOffset) const {
    *startOffset = offset;
    *endOffset = offset;
    // No attributes, over an empty range at the offset asked about.
    return {};
}

} // namespace platform

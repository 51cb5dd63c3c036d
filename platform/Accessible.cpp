#include "Accessible.h"

#include "AccessibleInterfaces.h"
#include "Application.h"
#include "Label.h"
#include "Picture.h"
#include "ScrollBar.h"
#include "StringGrid.h"

#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace platform {

namespace {

// What a window declared about one of its widgets.
struct Node {
    QAccessible::Role role = QAccessible::NoRole;
    QPointer<QWidget> parent;
    QList<QPointer<QWidget>> children;
    bool holdsChildren = false;
    bool markable = false; // one of a group whose current one is marked
    bool current = false;
    std::function<QString()> name;
    QPointer<TLabel> standIn;
    std::vector<AccessibleAction> actions;
    bool exposed = true; // as last told to the parent's listeners
};

// How long a notification stays up for a screen reader's review after it was spoken.
constexpr int AnnouncementMs = 5000;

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

bool IsNotification(const QWidget* widget);

// A label that is hidden or has an empty caption shows nothing a user can reach; one whose caption
// is still its design name ("Menu1" before the catalogue is read) names nothing a user knows.
bool Exposed(const QWidget* widget) {
    if (const auto* label = qobject_cast<const TLabel*>(widget)) {
        return !label->isHidden() && !label->Caption().isEmpty() &&
               label->Caption() != label->objectName();
    }
    return !IsNotification(widget) || !widget->isHidden();
}

// A picture control shows a picture while it is shown and holds one, or is decoding the one it
// was given: a screen reader hears of the selected item's picture at once, not when its pixels
// are ready.
bool ShowsPicture(const QWidget* widget) {
    const auto* picture = qobject_cast<const TImage*>(widget);
    return picture != nullptr && !picture->isHidden() &&
           (picture->HasPicture() || picture->Loading());
}

bool IsNotification(const QWidget* widget) {
    const Node* node = FindNode(widget);
    return node != nullptr && node->role == QAccessible::Notification;
}

// Decides both whether the press action is listed and whether it is carried out, so the two cannot
// disagree.
bool Pressable(QAccessible::Role role) {
    return role == QAccessible::PushButton || role == QAccessible::PageTab ||
           role == QAccessible::Link;
}

const AccessibleAction* FindAction(const Node* node, const QString& name) {
    if (node == nullptr) {
        return nullptr;
    }
    for (const AccessibleAction& action : node->actions) {
        if (action.name == name) {
            return &action;
        }
    }
    return nullptr;
}

// Where the picture's stand-in speaks for it: it shows no picture and has a stand-in.
const TLabel* ActiveStandIn(const QWidget* widget) {
    const Node* node = FindNode(widget);
    return node != nullptr && node->standIn != nullptr && !ShowsPicture(widget)
               ? node->standIn.data()
               : nullptr;
}

void Send(QAccessibleEvent& event) {
    QAccessible::updateAccessibility(&event);
}

// `widget` came or went among the children of its parent in the declared tree.
void SendParentsChildrenChanged(const QWidget* widget) {
    if (const Node* node = FindNode(widget); node != nullptr && node->parent != nullptr) {
        QAccessibleEvent reordered(node->parent.data(), QAccessible::ObjectReorder);
        Send(reordered);
    }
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

void AddAccessibleAction(QWidget* control, AccessibleAction action) {
    NodeOf(control).actions.push_back(std::move(action));
}

QStringList KeyBindings(const QList<QKeySequence>& keys) {
    QStringList bindings;
    for (const QKeySequence& key : keys) {
        bindings << key.toString(QKeySequence::NativeText);
    }
    return bindings;
}

void SetAccessibleChildren(QWidget* parent, const QList<QWidget*>& children) {
    // The children first: adding a node may move the others in the table.
    for (QWidget* child : children) {
        Node& node = NodeOf(child);
        node.parent = parent;
        node.exposed = Exposed(child);
    }
    Node& node = NodeOf(parent);
    node.holdsChildren = true;
    node.children = {children.cbegin(), children.cend()};
}

void SetAccessibleCurrent(QWidget* control, bool current) {
    Node& node = NodeOf(control);
    node.markable = true;
    if (node.current == current) {
        return;
    }
    node.current = current;
    // A tab is selected, as the tabs of a tab bar are; the bridge tells that state from a
    // selection event, and the checked state from a state change.
    if (node.role == QAccessible::PageTab) {
        QAccessibleEvent event(control, current ? QAccessible::SelectionAdd
                                                : QAccessible::SelectionRemove);
        Send(event);
        return;
    }
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(control, changed);
    Send(event);
}

void SetAccessibleNameSource(QWidget* control, std::function<QString()> name) {
    NodeOf(control).name = std::move(name);
}

void SetAccessibleStandIn(TImage* picture, TLabel* standIn) {
    NodeOf(picture).standIn = standIn;
}

void AccessibleLabelChanged(TLabel* label, bool captionChanged) {
    const auto found = Nodes().find(label);
    if (found == Nodes().end()) {
        return; // in no declared tree
    }
    const bool exposed = Exposed(label);
    const bool cameOrWent = exposed != std::exchange(found->exposed, exposed);
    if (!QAccessible::isActive()) {
        return; // nobody listens
    }
    if (captionChanged) {
        QAccessibleEvent renamed(label, QAccessible::NameChanged);
        Send(renamed);
    }
    if (cameOrWent) {
        SendParentsChildrenChanged(label);
    }
}

void Announce(QWidget* window, const QString& text) {
    if (window == nullptr || !QAccessible::isActive()) {
        return;
    }
    // One notification a window, made when first needed: it draws nothing and takes no input.
    auto* notice = window->findChild<QWidget*>(QStringLiteral("Announcement"),
                                               Qt::FindDirectChildrenOnly);
    if (notice == nullptr) {
        notice = new QWidget(window);
        notice->setObjectName(QStringLiteral("Announcement"));
        notice->setAttribute(Qt::WA_TransparentForMouseEvents);
        notice->setFocusPolicy(Qt::NoFocus);
        notice->setGeometry(0, 0, 1, 1);
        notice->hide();
        SetAccessibleRole(notice, QAccessible::Notification);
        Node& windowNode = NodeOf(window);
        if (windowNode.holdsChildren) {
            NodeOf(notice).parent = window;
            windowNode.children.append(notice);
        }
        auto* expiry = new QTimer(notice);
        expiry->setObjectName(QStringLiteral("AnnouncementExpiry"));
        expiry->setSingleShot(true);
        expiry->setInterval(AnnouncementMs);
        QObject::connect(expiry, &QTimer::timeout, notice, [notice] {
            notice->hide();
            SendParentsChildrenChanged(notice);
        });
    }
    // A screen reader speaks a notification when it comes up: the same words again come up anew.
    notice->hide();
    notice->setAccessibleName(text);
    notice->show();
    notice->raise();
    SendParentsChildrenChanged(notice);
    notice->findChild<QTimer*>(QStringLiteral("AnnouncementExpiry"))->start();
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
        if (const TLabel* standIn = ActiveStandIn(widget())) {
            return WithoutAccelerators(standIn->Caption());
        }
        if (node->name) {
            return node->name();
        }
    }
    return QAccessibleWidget::text(t);
}

QRect ControlInterface::rect() const {
    // A hidden picture has no area; its stand-in's is where a sighted user reads it.
    if (const TLabel* standIn = ActiveStandIn(widget()); standIn != nullptr && standIn->isVisible()) {
        return {standIn->mapToGlobal(QPoint(0, 0)), standIn->size()};
    }
    return QAccessibleWidget::rect();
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
    if (const Node* node = FindNode(widget())) {
        for (const AccessibleAction& action : node->actions) {
            if (!names.contains(action.name)) {
                names << action.name;
            }
        }
    }
    return names + QAccessibleWidget::actionNames();
}

QStringList ControlInterface::keyBindingsForAction(const QString& actionName) const {
    if (const AccessibleAction* action = FindAction(FindNode(widget()), actionName)) {
        return KeyBindings(action->keys);
    }
    return QAccessibleWidget::keyBindingsForAction(actionName);
}

void ControlInterface::doAction(const QString& actionName) {
    const AccessibleAction* action = FindAction(FindNode(widget()), actionName);
    if (action != nullptr && action->run) {
        const std::function<void()> run = action->run; // what it does may change the actions
        Guarded(run);
        return;
    }
    if (actionName != pressAction() || (!Pressable(role()) && action == nullptr)) {
        QAccessibleWidget::doAction(actionName);
        return;
    }
    // What a click does, the pointer moving onto the control first: a label's handlers run on
    // the press (sections) or on the click (tabs).
    Guarded([this] {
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

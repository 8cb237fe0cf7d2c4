/*
 * Implements the template design dialog, which edits a DesignDocument (the template plus its undo
 * stack) and draws it on a QGraphicsScene. Each band becomes a caption strip, a BandItem, a
 * BandHandle on its lower edge and one ObjectItem child per object. Every document edit emits
 * changed, which rebuilds the whole scene and the properties panel, so items queue their edits
 * through later() instead of calling the document inside their own events. The selection is kept
 * as ObjectRefs (band, index) in the order they were chosen, m_band is the current band, and
 * m_rebuilding silences selection feedback while items are recreated or reselected. Property
 * widgets capture a panel generation so that a replaced panel no longer commits.
 */
#include "reports/templatedesigner.h"

#include "core/icons.h"
#include "core/modal.h"
#include "core/msg.h"
#include "core/screenfit.h"
#include "core/txn.h"
#include "reports/printtemplate.h"
#include "reports/report.h"
#include "reports/reportpreview.h"
#include "reports/reportrender.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPageSize>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QStyleOptionGraphicsItem>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Pixels per millimetre: scene geometry is in pixels, document geometry in millimetres. Zoom is
// applied separately as a view transform.
constexpr double Px = TemplateDesigner::PxPerMm;
constexpr double CaptionHeight = 16; // px above each band
constexpr double BandGap = 6;        // px between bands
// A private format carrying "source\nfield". BandItem accepts only drags that carry it, so
// ordinary text drags are refused.
const char* const FieldMime = "application/x-kvgdzc-field";

QPointF toMm(QPointF px) {
    return px / Px;
}

// Objects as they stand on the sheet.
QRectF pixelRect(const QRectF& mm) {
    // Each coordinate is scaled on its own, so a negative width or height (the direction of a
    // line) keeps its sign.
    return QRectF(mm.x() * Px, mm.y() * Px, mm.width() * Px, mm.height() * Px);
}

// Runs after the current event has been handled: edits started by an item's
// own mouse event rebuild the scene, which deletes that item.
void later(QObject* context, std::function<void()> f) {
    // A queued call, so f runs from the event loop once the current handler has returned. Qt drops
    // the call if context is destroyed first.
    QMetaObject::invokeMethod(context, std::move(f), Qt::QueuedConnection);
}

// A plain-text editor that reports the end of an edit when it loses the focus.
class TextEditor : public QPlainTextEdit {
  public:
    using QPlainTextEdit::QPlainTextEdit;
    std::function<void()> finished;

  protected:
    void focusOutEvent(QFocusEvent* e) override {
        QPlainTextEdit::focusOutEvent(e);
        // Only a modified document commits, and the flag is cleared first, so focusing out without
        // typing, or a second focus-out, does not commit again.
        if (finished && document()->isModified()) {
            document()->setModified(false);
            finished();
        }
    }
};

// The field catalogue: dragging a field carries "[field]" as text and its
// source and name for the design sheet.
class FieldTree : public QTreeWidget {
  public:
    using QTreeWidget::QTreeWidget;

  protected:
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override {
        // Only field items (those with a parent) can be dragged, and only the first of them is
        // used. A source item or an empty list yields no data, so no drag starts.
        if (items.isEmpty() || !items.front()->parent()) return nullptr;
        auto* mime = new QMimeData;
        const QString source = items.front()->parent()->data(0, Qt::UserRole).toString();
        const QString field = items.front()->data(0, Qt::UserRole).toString();
        mime->setText(QStringLiteral("[%1]").arg(field));
        // The text form "[field]" serves other text targets. The private form holds source and
        // field split by a newline, which dropEvent splits back into exactly two parts.
        mime->setData(QLatin1String(FieldMime), (source + QLatin1Char('\n') + field).toUtf8());
        return mime;
    }
};

} // namespace

// ---------------------------------------------------------------- sheet items

class BandItem : public QGraphicsRectItem {
  public:
    // m_band indexes the template's bands, and r is the band body in scene pixels. The item stays
    // at position (0,0), so its children's parent coordinates are scene coordinates.
    BandItem(TemplateDesigner* d, int band, const QRectF& r) : QGraphicsRectItem(r), m_d(d), m_band(band) {
        setAcceptDrops(true);
        setBrush(Qt::white);
        setPen(QPen(QColor(160, 160, 160), 0));
    }
    int band() const { return m_band; }

  protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* e) override {
        if (m_d->tool() != TemplateDesigner::Tool::Select) {
            // The click is made relative to the band's top-left corner and converted to mm.
            // placeObject rebuilds the scene and so deletes this item, which is why it is queued.
            const QPointF mm = toMm(e->pos() - rect().topLeft());
            later(m_d, [d = m_d, band = m_band, mm] { d->placeObject(band, mm); });
            e->accept();
            return;
        }
        // A click on empty band area with the Select tool selects the band, and that clears the
        // object selection.
        later(m_d, [d = m_d, band = m_band] { d->selectBand(band); });
        e->accept();
    }
    void dragEnterEvent(QGraphicsSceneDragDropEvent* e) override {
        // Drags are accepted only when they carry the private field format. The same test is made
        // on every move over the band.
        e->setAccepted(e->mimeData()->hasFormat(QLatin1String(FieldMime)));
    }
    void dragMoveEvent(QGraphicsSceneDragDropEvent* e) override {
        e->setAccepted(e->mimeData()->hasFormat(QLatin1String(FieldMime)));
    }
    void dropEvent(QGraphicsSceneDragDropEvent* e) override {
        const QStringList parts =
            QString::fromUtf8(e->mimeData()->data(QLatin1String(FieldMime))).split(QLatin1Char('\n'));
        // A payload that does not split into exactly source and field is ignored.
        if (parts.size() != 2) return;
        const QPointF mm = toMm(e->pos() - rect().topLeft());
        later(m_d, [d = m_d, band = m_band, mm, parts] { d->dropField(band, mm, parts[0], parts[1]); });
        e->acceptProposedAction();
    }

  private:
    TemplateDesigner* m_d;
    int m_band;
};

// The lower edge of a band: dragged up or down, it sets the band's height.
class BandHandle : public QGraphicsRectItem {
  public:
    // A 4 px strip centred on the band's lower edge. m_top is kept so that the height can be
    // measured from the band's top in scene coordinates.
    BandHandle(TemplateDesigner* d, int band, const QRectF& bandRect)
        : QGraphicsRectItem(bandRect.left(), bandRect.bottom() - 2, bandRect.width(), 4), m_d(d),
          m_band(band), m_top(bandRect.top()), m_bottom(bandRect.bottom()) {
        setCursor(Qt::SizeVerCursor);
        setPen(Qt::NoPen);
        setBrush(QColor(0, 0, 0, 0));
        // Drawn above objects (z 1) and bands (z 0), so the edge can be grabbed even where an
        // object overlaps it.
        setZValue(5);
        setToolTip(QStringLiteral("拖动以改变区域高度"));
    }

  protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* e) override { e->accept(); }
    void mouseMoveEvent(QGraphicsSceneMouseEvent* e) override {
        // The height is the pointer's distance below the band top, converted to mm, snapped, and
        // held at zero or more. While dragging, only the strip moves; the band keeps its size
        // until the release.
        const double h = qMax(0.0, DesignDocument::snap((e->scenePos().y() - m_top) / Px));
        setRect(rect().x(), m_top + h * Px - 2, rect().width(), 4);
        setBrush(QColor(0, 120, 215, 120));
    }
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* e) override {
        const double h = qMax(0.0, DesignDocument::snap((e->scenePos().y() - m_top) / Px));
        // Committed on release only, and queued because setBandHeight rebuilds the scene, which
        // deletes this handle.
        later(m_d, [d = m_d, band = m_band, h] { d->document()->setBandHeight(band, h); });
    }

  private:
    TemplateDesigner* m_d;
    int m_band;
    double m_top;
    double m_bottom;
};

// Draws and edits one object from a copy taken when the scene was built. m_ref locates it in the
// document, and m_origin is the band body's corner in scene pixels.
class ObjectItem : public QGraphicsItem {
  public:
    ObjectItem(TemplateDesigner* d, ObjectRef ref, const ReportObject& o, QGraphicsItem* band, QPointF origin)
        : QGraphicsItem(band), m_d(d), m_ref(ref), m_o(o), m_origin(origin) {
        setFlags(ItemIsSelectable | ItemIsMovable | ItemSendsGeometryChanges);
        const QRectF r = pixelRect(o.rect);
        if (o.kind == ObjectKind::Line) {
            // A line keeps its signed extent so that it can run in any direction. Other kinds use
            // their normalised box.
            m_size = QSizeF(r.width(), r.height()); // may be negative: the line's direction
            m_start = origin + r.topLeft();
        } else {
            const QRectF n = r.normalized();
            m_size = n.size();
            m_start = origin + n.topLeft();
        }
        // Because the parent band sits at (0,0), this position equals the band corner plus the
        // object's offset in pixels.
        setPos(m_start);
        setZValue(1);
    }
    ObjectRef ref() const { return m_ref; }

    // bounds reaches 1 px beyond the shape. boundingRect adds 3 px more so that the 6 px grip
    // square centred on a corner is repainted.
    QRectF bounds() const { return QRectF(QPointF(0, 0), m_size).normalized().adjusted(-1, -1, 1, 1); }
    QRectF boundingRect() const override { return bounds().adjusted(-3, -3, 3, 3); }

    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override {
        const QRectF r = QRectF(QPointF(0, 0), m_size).normalized();
        p->setRenderHint(QPainter::Antialiasing, false);
        // The pen is at least 1 px, so a thin mm width stays visible on the sheet.
        const QPen pen(Qt::black, qMax(1.0, m_o.lineWidth * Px));
        switch (m_o.kind) {
        case ObjectKind::Memo: {
            // A dotted outline shows the memo's box even when it has no frame.
            p->setPen(QPen(QColor(200, 200, 200), 0, Qt::DotLine));
            p->drawRect(r);
            p->setPen(pen);
            if (m_o.frame & Frame::Left) p->drawLine(r.topLeft(), r.bottomLeft());
            if (m_o.frame & Frame::Top) p->drawLine(r.topLeft(), r.topRight());
            if (m_o.frame & Frame::Right) p->drawLine(r.topRight(), r.bottomRight());
            if (m_o.frame & Frame::Bottom) p->drawLine(r.bottomLeft(), r.bottomRight());
            QFont f = ReportRender::font(m_o.font, m_o.font.size);
            p->setFont(f);
            // Literal memos are drawn grey, since they print as written and are not evaluated.
            p->setPen(m_o.literal ? Qt::darkGray : Qt::black);
            // The text is inset 2 px on each side and uses the renderer's own flags and font, so
            // alignment and wrapping look as they will when printed.
            p->drawText(r.adjusted(2, 0, -2, 0), ReportRender::textFlags(m_o), m_o.text);
            break;
        }
        case ObjectKind::Line:
            p->setPen(pen);
            // Drawn from the item's origin to its signed size, so a line running up or left shows
            // correctly.
            p->drawLine(QPointF(0, 0), QPointF(m_size.width(), m_size.height()));
            break;
        case ObjectKind::Rect:
            p->setPen(pen);
            p->setBrush(Qt::NoBrush);
            p->drawRect(r);
            break;
        case ObjectKind::Picture:
            if (!m_o.picture.isNull()) p->drawImage(r, m_o.picture);
            p->setPen(QPen(QColor(200, 200, 200), 0, Qt::DotLine));
            p->drawRect(r);
            break;
        case ObjectKind::Barcode: {
            p->setPen(QPen(QColor(200, 200, 200), 0, Qt::DotLine));
            p->drawRect(r);
            // A sketch of bars: the real symbol needs the printed value.
            const double bottom = r.top() + r.height() * (m_o.showText ? 0.72 : 1.0);
            // A fixed decoration that does not encode the value. Steps of 2 + i%3 px with widths
            // of 1 or 2 px put bars at left+2 (1 px), +4 (2 px), +7 (1 px), +11 (2 px), +13, and
            // so on.
            for (double x = r.left() + 2, i = 0; x < r.right() - 2; x += 2 + int(i) % 3, ++i)
                p->fillRect(QRectF(x, r.top(), (int(i) % 2) + 1, bottom - r.top()), Qt::black);
            if (m_o.showText) {
                p->setFont(ReportRender::font(m_o.font, m_o.font.size));
                p->setPen(Qt::black);
                p->drawText(QRectF(r.left(), bottom, r.width(), r.bottom() - bottom), Qt::AlignCenter,
                            m_o.text);
            }
            break;
        }
        }
        // A selected object gets a dashed box and a filled 6 px square at its resize grip.
        if (isSelected()) {
            p->setPen(QPen(QColor(0, 120, 215), 0, Qt::DashLine));
            p->setBrush(Qt::NoBrush);
            p->drawRect(bounds());
            p->fillRect(QRectF(grip() - QPointF(3, 3), QSizeF(6, 6)), QColor(0, 120, 215));
        }
    }

  protected:
    // The resize grip: the far corner (for a line, its end point).
    QPointF grip() const {
        // For a line the grip is its signed end point; for other kinds it is the bottom-right
        // corner of the normalised box.
        return m_o.kind == ObjectKind::Line ? QPointF(m_size.width(), m_size.height())
                                            : QRectF(QPointF(0, 0), m_size).normalized().bottomRight();
    }

    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override {
        // During a move, each proposed position is turned into a snapped mm offset from m_start,
        // so the item moves in steps. A resize never moves the item, and it is excluded here.
        if (change == ItemPositionChange && !m_resizing) {
            // Moves go in whole millimetres from where the object stood.
            const QPointF d = value.toPointF() - m_start;
            return m_start +
                   QPointF(DesignDocument::snap(d.x() / Px) * Px, DesignDocument::snap(d.y() / Px) * Px);
        }
        // Selection changes reach the designer except while the scene is being rebuilt or
        // reselected. That avoids a loop back through onSceneSelection.
        if (change == ItemSelectedHasChanged && !m_d->m_rebuilding) m_d->onSceneSelection();
        return QGraphicsItem::itemChange(change, value);
    }

    void mousePressEvent(QGraphicsSceneMouseEvent* e) override {
        // A placement tool places where it is clicked, over this object too
        // (objects may overlap).
        if (m_d->tool() != TemplateDesigner::Tool::Select) {
            // mapToParent gives scene coordinates, because the band sits at (0,0). Taking away the
            // band corner leaves a band-relative point.
            const QPointF mm = toMm(mapToParent(e->pos()) - m_origin);
            later(m_d, [d = m_d, band = m_ref.band, mm] { d->placeObject(band, mm); });
            e->accept();
            return;
        }
        // Only a selected object can be resized: a press within 6 px of its grip starts a resize
        // instead of a move.
        if (isSelected() && QLineF(e->pos(), grip()).length() <= 6) {
            m_resizing = true;
            e->accept();
            return;
        }
        QGraphicsItem::mousePressEvent(e);
    }
    void mouseMoveEvent(QGraphicsSceneMouseEvent* e) override {
        if (!m_resizing) return QGraphicsItem::mouseMoveEvent(e);
        prepareGeometryChange();
        // The new size is the pointer's local position, snapped. Non-lines are held to at least 1
        // mm (Px px) each way, while lines may reach zero or go negative.
        const double w = DesignDocument::snap(e->pos().x() / Px) * Px;
        const double h = DesignDocument::snap(e->pos().y() / Px) * Px;
        m_size = m_o.kind == ObjectKind::Line ? QSizeF(w, h) : QSizeF(qMax(Px, w), qMax(Px, h));
        update();
    }
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* e) override {
        if (m_resizing) {
            m_resizing = false;
            // A resize keeps the top-left where it stood and commits only the new size in mm,
            // queued because the commit rebuilds the scene.
            const QPointF topLeft = toMm(m_start - m_origin);
            const QRectF mm(topLeft, QSizeF(m_size.width() / Px, m_size.height() / Px));
            later(m_d, [d = m_d, ref = m_ref, mm] { d->document()->setObjectRect(ref, mm); });
            return;
        }
        QGraphicsItem::mouseReleaseEvent(e);
        // The offset the move left is snapped to mm. A click without a drag gives zero and commits
        // nothing.
        const QPointF moved = pos() - m_start;
        const double dx = DesignDocument::snap(moved.x() / Px);
        const double dy = DesignDocument::snap(moved.y() / Px);
        if (dx != 0 || dy != 0) {
            // The scene drags every selected item together, so all of the selected objects are
            // moved by the same offset.
            const QList<ObjectRef> refs = m_d->selectedObjects();
            later(m_d, [d = m_d, refs, dx, dy] { d->document()->moveObjects(refs, dx, dy); });
        }
    }

  private:
    TemplateDesigner* m_d;
    ObjectRef m_ref;
    ReportObject m_o;
    QPointF m_origin; // the band's corner
    QPointF m_start;  // where the object stood when the sheet was built
    QSizeF m_size;
    bool m_resizing = false;
};

// ---------------------------------------------------------------- designer

TemplateDesigner::TemplateDesigner(const QString& templateName, const QString& path,
                                   const ReportTemplate& tmpl, const TemplateCatalogue& catalogue,
                                   QWidget* parent)
    : QDialog(parent), m_name(templateName), m_path(path), m_catalogue(catalogue),
      m_doc(new DesignDocument(tmpl, this)) {
    setObjectName(QStringLiteral("TemplateDesigner"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    // The starting size. ScreenFit::install then receives the dialog.
    resize(1180, 680);
    ScreenFit::install(this);

    m_scene = new QGraphicsScene(this);
    m_view = new QGraphicsView(m_scene, this);
    m_view->setObjectName(QStringLiteral("ViewDesign"));
    m_view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_view->setDragMode(QGraphicsView::RubberBandDrag);
    m_view->setBackgroundBrush(QColor(128, 128, 128));
    m_view->setAcceptDrops(true);
    m_view->setAccessibleName(QStringLiteral("设计区"));

    // The catalogue must exist before the splitter takes it as its first pane.
    m_fields = buildCatalogue();
    m_props = new QScrollArea(this);
    m_props->setObjectName(QStringLiteral("PanelProps"));
    m_props->setWidgetResizable(true);
    m_props->setMinimumWidth(260);

    auto* split = new QSplitter(this);
    split->addWidget(m_fields);
    split->addWidget(m_view);
    split->addWidget(m_props);
    // Only the design view grows when the dialog is resized; the catalogue and the properties
    // panel keep their widths.
    split->setStretchFactor(1, 1);
    split->setSizes({200, 640, 260});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(buildToolBar());
    layout->addWidget(split, 1);

    // Scene selection feeds the designer's ordered selection. Every document change rebuilds both
    // the sheet and the panel, and the undo stack's clean state drives the title's asterisk.
    connect(m_scene, &QGraphicsScene::selectionChanged, this, &TemplateDesigner::onSceneSelection);
    connect(m_doc, &DesignDocument::changed, this, [this] {
        rebuildScene();
        buildProperties();
    });
    connect(m_doc->undoStack(), &QUndoStack::cleanChanged, this, &TemplateDesigner::refreshTitle);
    // The first build, since the document emits no change for the template it starts with.
    rebuildScene();
    buildProperties();
    refreshTitle();
}

TemplateDesigner::~TemplateDesigner() {
    // The sheet goes first, quietly: its items report their deselection.
    m_rebuilding = true;
    // Disconnected before the delete, so that selectionChanged during item teardown cannot call
    // back into the designer.
    m_scene->disconnect(this);
    delete m_scene;
    // The document is a child and goes after the members: its undo stack
    // reports the clean state as it is freed, which must not reach this
    // half-destroyed window.
    m_doc->undoStack()->disconnect(this);
    m_doc->disconnect(this);
}

void TemplateDesigner::refreshTitle() {
    // " *" is added while the document is modified: a template named card shows as "报表设计 -
    // card.rmf *".
    setWindowTitle(QStringLiteral("报表设计 - %1.rmf%2")
                       .arg(m_name, m_doc->isModified() ? QStringLiteral(" *") : QString()));
}

QWidget* TemplateDesigner::buildToolBar() {
    auto* bar = new QToolBar(QStringLiteral("工具栏"), this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setIconSize(QSize(16, 16));
    // Adds a toolbar action. When a shortcut is given, the action is also added to the dialog with
    // a widget-with-children context, so the key works wherever the focus is inside the designer.
    auto action = [&](const char* name, const QString& text, const char* icon, auto slot,
                      const QKeySequence& key = {}) {
        QAction* a = bar->addAction(actionIcon(QLatin1String(icon)), text);
        a->setObjectName(QLatin1String(name));
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            addAction(a);
        }
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    action(
        "BtnSave", QStringLiteral("保存(&S)"), "save", [this] { save(); }, QKeySequence::Save);
    action("BtnPreview", QStringLiteral("预览(&V)"), "preview", [this] { preview(); });
    action("BtnPageSetup", QStringLiteral("页面设置"), "page-setup", [this] { pageSetup(); });
    bar->addSeparator();
    // The stack's own undo and redo actions enable themselves and update their text as the stack
    // changes. Below they get icons, names and shortcuts.
    QAction* undo = m_doc->undoStack()->createUndoAction(this, QStringLiteral("撤销"));
    undo->setObjectName(QStringLiteral("BtnUndo"));
    undo->setIcon(actionIcon(QStringLiteral("undo")));
    undo->setShortcut(QKeySequence::Undo);
    QAction* redo = m_doc->undoStack()->createRedoAction(this, QStringLiteral("重做"));
    redo->setObjectName(QStringLiteral("BtnRedo"));
    redo->setIcon(actionIcon(QStringLiteral("redo")));
    redo->setShortcut(QKeySequence::Redo);
    for (QAction* a : {undo, redo}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        bar->addAction(a);
        addAction(a);
    }
    action(
        "BtnDelete", QStringLiteral("删除"), "delete", [this] { deleteSelection(); }, QKeySequence::Delete);
    bar->addSeparator();

    auto* tools = new QActionGroup(this);
    const struct {
        const char* name;
        const char* text;
        const char* icon;
        Tool tool;
    } palette[] = {
        {"ToolSelect", "指针", "select", Tool::Select},    {"ToolMemo", "文本", "text", Tool::Memo},
        {"ToolLine", "线条", "line", Tool::Line},          {"ToolRect", "矩形", "rectangle", Tool::Rect},
        {"ToolPicture", "图片", "picture", Tool::Picture}, {"ToolBarcode", "条码", "barcode", Tool::Barcode}};
    for (const auto& p : palette) {
        QAction* a = bar->addAction(actionIcon(QLatin1String(p.icon)), QString::fromUtf8(p.text));
        a->setObjectName(QLatin1String(p.name));
        a->setCheckable(true);
        // The group makes the palette exclusive, and Select starts checked to match m_tool.
        a->setChecked(p.tool == Tool::Select);
        a->setToolTip(QStringLiteral("选中后在区域内单击放置"));
        tools->addAction(a);
        // The checked state decides, however the button was pressed (mouse,
        // keyboard or assistive technology).
        connect(a, &QAction::toggled, this, [this, t = p.tool](bool on) {
            // toggled fires for the action that was unchecked as well. Only the one switched on
            // acts, and the m_tool check stops setTool, which checks its action again, from
            // recursing.
            if (on && m_tool != t) setTool(t);
        });
    }
    bar->addSeparator();

    const struct {
        const char* name;
        const char* text;
        AlignMode mode;
    } aligns[] = {
        {"AlignLeft", "左对齐", AlignMode::Left},         {"AlignRight", "右对齐", AlignMode::Right},
        {"AlignTop", "顶端对齐", AlignMode::Top},         {"AlignBottom", "底端对齐", AlignMode::Bottom},
        {"AlignHCenter", "水平居中", AlignMode::HCenter}, {"AlignVCenter", "垂直居中", AlignMode::VCenter},
        {"SameWidth", "同宽", AlignMode::SameWidth},      {"SameHeight", "同高", AlignMode::SameHeight}};
    auto* alignButton = new QToolButton(bar);
    alignButton->setObjectName(QStringLiteral("BtnAlign"));
    alignButton->setText(QStringLiteral("对齐"));
    alignButton->setIcon(actionIcon(QStringLiteral("align")));
    alignButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    alignButton->setPopupMode(QToolButton::InstantPopup);
    auto* alignMenu = new QMenu(alignButton);
    for (const auto& a : aligns) {
        QAction* act = alignMenu->addAction(QString::fromUtf8(a.text));
        act->setObjectName(QLatin1String(a.name));
        // Each entry aligns the current selection, taking its first object as the reference.
        connect(act, &QAction::triggered, this, [this, m = a.mode] { alignSelection(m); });
    }
    alignButton->setMenu(alignMenu);
    bar->addWidget(alignButton);

    auto* bandButton = new QToolButton(bar);
    bandButton->setObjectName(QStringLiteral("BtnAddBand"));
    bandButton->setText(QStringLiteral("添加区域"));
    bandButton->setIcon(actionIcon(QStringLiteral("add-band")));
    bandButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bandButton->setPopupMode(QToolButton::InstantPopup);
    auto* bandMenu = new QMenu(bandButton);
    for (BandType t : {BandType::Title, BandType::PageHeader, BandType::ColumnHeader, BandType::GroupHeader,
                       BandType::Data, BandType::GroupFooter, BandType::Summary, BandType::PageFooter}) {
        // The menu lists every band type. The new band's position relative to the current band is
        // left to DesignDocument::addBand.
        QAction* act = bandMenu->addAction(bandTypeCaption(t));
        connect(act, &QAction::triggered, this, [this, t] { addBand(t); });
    }
    bandButton->setMenu(bandMenu);
    bar->addWidget(bandButton);
    action("BtnRemoveBand", QStringLiteral("删除区域"), "remove-band", [this] { removeSelectedBand(); });
    bar->addSeparator();

    auto* zoom = new QComboBox(bar);
    zoom->setObjectName(QStringLiteral("CmbZoom"));
    zoom->setAccessibleName(QStringLiteral("缩放"));
    for (int percent : {50, 75, 100, 150, 200, 300})
        zoom->addItem(QStringLiteral("%1%").arg(percent), percent / 100.0);
    // Index 3 is 150%. The handler is connected only afterwards, so the view's transform is set to
    // match by hand.
    zoom->setCurrentIndex(3);
    m_view->setTransform(QTransform::fromScale(1.5, 1.5));
    connect(zoom, &QComboBox::currentIndexChanged, this, [this, zoom] {
        const double z = zoom->currentData().toDouble();
        // Zoom is only a view transform; scene coordinates stay at Px per mm.
        m_view->setTransform(QTransform::fromScale(z, z));
    });
    bar->addWidget(zoom);
    bar->addSeparator();
    action("BtnExit", QStringLiteral("关闭(&X)"), "close", [this] { reject(); });
    keepToolBarWhole(bar);
    return bar;
}

QTreeWidget* TemplateDesigner::buildCatalogue() {
    auto* tree = new FieldTree(this);
    tree->setObjectName(QStringLiteral("TreeFields"));
    tree->setAccessibleName(QStringLiteral("字段"));
    tree->setHeaderLabels({QStringLiteral("字段（拖到区域内）")});
    tree->setDragEnabled(true);
    tree->setDragDropMode(QAbstractItemView::DragOnly);
    // Source items carry the source name and can be neither selected nor dragged. Field items
    // carry the field name, are shown as "caption (field)" and can be dragged.
    for (const CatalogueSource& s : m_catalogue.sources) {
        auto* top = new QTreeWidgetItem(tree, {s.name});
        top->setData(0, Qt::UserRole, s.name);
        top->setFlags(Qt::ItemIsEnabled);
        for (const CatalogueField& f : s.fields) {
            auto* item = new QTreeWidgetItem(top, {QStringLiteral("%1 (%2)").arg(f.caption, f.field)});
            item->setData(0, Qt::UserRole, f.field);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
        }
        top->setExpanded(true);
    }
    // A double click puts the field into the selected memo's text.
    connect(tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        // Double clicks act only on field items and only when exactly one object is selected; that
        // object must be a memo or barcode.
        if (!item->parent() || m_selection.size() != 1) return;
        const ObjectRef r = m_selection.front();
        const ReportObject& o = m_doc->object(r);
        if (o.kind != ObjectKind::Memo && o.kind != ObjectKind::Barcode) return;
        // The token is appended to the existing text through setObjectText, which warns and keeps
        // the old text if the document rejects it.
        setObjectText(r, o.text + fieldToken(r.band, item->parent()->data(0, Qt::UserRole).toString(),
                                             item->data(0, Qt::UserRole).toString()));
    });
    return tree;
}

void TemplateDesigner::rebuildScene() {
    // Raised while items are destroyed and recreated, so that their selection changes do not reach
    // onSceneSelection.
    m_rebuilding = true;
    m_scene->clear();
    const ReportTemplate& t = m_doc->tmpl();
    // The sheet is the printable width: A4 at 210 mm with 10 mm margins gives 190 × Px px.
    const double width = (t.page.width - t.page.margins.left() - t.page.margins.right()) * Px;
    double y = 0;
    // Bands stack downward: a 16 px caption, then the band body at height × Px, then a 6 px gap
    // before the next band.
    for (int i = 0; i < int(t.bands.size()); ++i) {
        const ReportBand& b = t.bands[i];
        QString caption = bandTypeCaption(b.type);
        if (!b.name.isEmpty()) caption += QStringLiteral("：") + b.name;
        if (!b.source.isEmpty()) caption += QStringLiteral(" [%1]").arg(b.source);
        if (b.type == BandType::GroupHeader) caption += QStringLiteral(" 条件 %1").arg(b.conditionText);
        // The caption of the current band is drawn in blue, the others in grey, behind the caption
        // text.
        auto* cap = m_scene->addRect(0, y, width, CaptionHeight, Qt::NoPen,
                                     i == m_band ? QColor(180, 205, 240) : QColor(220, 220, 220));
        auto* text = m_scene->addSimpleText(caption);
        text->setPos(3, y + 1);
        text->setBrush(Qt::black);
        cap->setZValue(-1);
        y += CaptionHeight;
        const QRectF body(0, y, width, b.height * Px);
        auto* band = new BandItem(this, i, body);
        band->setZValue(0);
        m_scene->addItem(band);
        m_scene->addItem(new BandHandle(this, i, body));
        for (int k = 0; k < int(b.objects.size()); ++k) {
            auto* item = new ObjectItem(this, {i, k}, b.objects[k], band, body.topLeft());
            // Objects are reselected by their reference.
            if (m_selection.contains(ObjectRef{i, k})) item->setSelected(true);
        }
        y = body.bottom() + BandGap;
    }
    // The scene rect adds a 10 px border around the sheet.
    m_scene->setSceneRect(QRectF(-10, -10, width + 20, y + 20));
    m_rebuilding = false;
    // Drop what the edit took away (an undone add, a deleted band).
    m_selection.removeIf([this](ObjectRef r) { return !m_doc->isValid(r); });
    // Removing a band can leave m_band past the end; it then means no band.
    if (m_band >= int(t.bands.size())) m_band = -1;
}

void TemplateDesigner::onSceneSelection() {
    if (m_rebuilding) return;
    QList<ObjectRef> refs;
    // Keep the order in which objects were chosen: the first is the one the
    // align tools follow.
    QList<ObjectRef> now;
    // The scene's selected items, in the scene's own order.
    for (QGraphicsItem* item : m_scene->selectedItems())
        if (auto* o = dynamic_cast<ObjectItem*>(item)) now << o->ref();
    // Objects already chosen keep their places and new ones are appended. With [A,B], selecting C
    // and dropping A gives [B,C], so aligning follows B.
    for (ObjectRef r : std::as_const(m_selection))
        if (now.contains(r)) refs << r;
    for (ObjectRef r : std::as_const(now))
        if (!refs.contains(r)) refs << r;
    // An unchanged selection leaves the panel alone, so the widget being edited is not destroyed.
    if (refs == m_selection) return;
    m_selection = refs;
    // The current band follows the first chosen object.
    if (!refs.isEmpty()) m_band = refs.front().band;
    buildProperties();
}

void TemplateDesigner::selectObjects(const QList<ObjectRef>& refs) {
    m_selection.clear();
    // Invalid and repeated references are skipped, and the order given is kept.
    for (ObjectRef r : refs)
        if (m_doc->isValid(r) && !m_selection.contains(r)) m_selection << r;
    if (!m_selection.isEmpty()) m_band = m_selection.front().band;
    // The silencing flag is set while items are reselected, so the scene's notifications do not
    // rebuild the selection being set here.
    m_rebuilding = true;
    for (QGraphicsItem* item : m_scene->items())
        if (auto* o = dynamic_cast<ObjectItem*>(item)) o->setSelected(m_selection.contains(o->ref()));
    m_rebuilding = false;
    buildProperties();
}

void TemplateDesigner::selectBand(int band) {
    // An index out of range means no band. The rebuild moves the caption highlight.
    m_band = band >= 0 && band < int(m_doc->tmpl().bands.size()) ? band : -1;
    m_selection.clear();
    rebuildScene();
    buildProperties();
}

void TemplateDesigner::setTool(Tool tool) {
    m_tool = tool;
    // Indexed by int(tool), so this order must match the order of the Tool enumerators.
    static const char* const names[] = {"ToolSelect", "ToolMemo",    "ToolLine",
                                        "ToolRect",   "ToolPicture", "ToolBarcode"};
    if (QAction* a = findChild<QAction*>(QLatin1String(names[int(tool)]))) a->setChecked(true);
    // Rubber-band selection only with Select. With a placement tool a press must reach the band or
    // object under it.
    m_view->setDragMode(tool == Tool::Select ? QGraphicsView::RubberBandDrag : QGraphicsView::NoDrag);
}

ObjectRef TemplateDesigner::placeObject(int band, QPointF mm) {
    const Tool tool = m_tool;
    // The tool reverts to Select before anything else, so each placement happens once, including
    // when it fails or is cancelled.
    setTool(Tool::Select);
    if (tool == Tool::Select || band < 0 || band >= int(m_doc->tmpl().bands.size())) return {};
    ReportObject o;
    // The snapped click point becomes the object's top-left corner.
    const QPointF at(DesignDocument::snap(mm.x()), DesignDocument::snap(mm.y()));
    switch (tool) {
    case Tool::Memo:
        o.kind = ObjectKind::Memo;
        o.rect = QRectF(at, QSizeF(30, 6));
        break;
    case Tool::Line:
        o.kind = ObjectKind::Line;
        o.rect = QRectF(at, QSizeF(40, 0));
        break;
    case Tool::Rect:
        o.kind = ObjectKind::Rect;
        o.rect = QRectF(at, QSizeF(40, 20));
        break;
    case Tool::Barcode:
        o.kind = ObjectKind::Barcode;
        o.rect = QRectF(at, QSizeF(50, 15));
        o.text = QStringLiteral("0123456789");
        o.font.size = 8;
        break;
    case Tool::Picture: {
        o.kind = ObjectKind::Picture;
        QFileDialog dialog(this, QStringLiteral("选择图片"), QString(),
                           QStringLiteral("图片文件 (*.png *.jpg *.jpeg *.bmp)"));
        dialog.setObjectName(QStringLiteral("OpenPictureDialog"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::ExistingFile);
        // A cancelled dialog places nothing; the tool is already back to Select.
        if (Modal::exec(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
        if (!o.picture.load(dialog.selectedFiles().constFirst())) {
            Msg::warning(QStringLiteral("无法读取图片文件“%1”。").arg(dialog.selectedFiles().constFirst()));
            return {};
        }
        // At 150 dpi, at most 60 mm wide.
        QSizeF size = QSizeF(o.picture.size()) * (25.4 / 150);
        if (size.width() > 60) size *= 60 / size.width();
        // Each side is snapped and at least 1 mm, so a tiny image still gets a box that can be
        // grabbed.
        o.rect = QRectF(at, QSizeF(qMax(1.0, DesignDocument::snap(size.width())),
                                   qMax(1.0, DesignDocument::snap(size.height()))));
        break;
    }
    case Tool::Select:
        break;
    }
    // The document adds the object and rebuilds the sheet; the new object is then made the only
    // selection.
    const ObjectRef ref = m_doc->addObject(band, o);
    selectObjects({ref});
    return ref;
}

QString TemplateDesigner::fieldToken(int band, const QString& source, const QString& field) const {
    // A field from the source that m_doc->fieldSource gives for the band, or with no source, needs
    // no qualifier. With a band reading RMDBDataSet1, zcbh from RMDBDataSet1 gives "[zcbh]", and
    // from RMDBDataSet2 it gives "[RMDBDataSet2.zcbh]".
    const QString own = m_doc->fieldSource(band);
    if (source.isEmpty() || own.compare(source, Qt::CaseInsensitive) == 0)
        return QStringLiteral("[%1]").arg(field);
    return QStringLiteral("[%1.%2]").arg(source, field);
}

ObjectRef TemplateDesigner::dropField(int band, QPointF mm, const QString& source, const QString& field) {
    if (band < 0 || band >= int(m_doc->tmpl().bands.size())) return {};
    ReportObject o;
    o.kind = ObjectKind::Memo;
    // Dropped memos take the snapped drop point and the memo's default 30 × 6 mm size.
    o.rect = QRectF(QPointF(DesignDocument::snap(mm.x()), DesignDocument::snap(mm.y())), QSizeF(30, 6));
    o.text = fieldToken(band, source, field);
    // A fallback name built by freeName from the prefix "Meo_<field>_", used only when the plain
    // name is taken.
    o.name = m_doc->freeName(QStringLiteral("Meo_") + field + QLatin1Char('_'));
    // A field's own name when it is free ("Meo_zcbh"), else numbered.
    bool taken = false;
    for (const ReportBand& b : m_doc->tmpl().bands)
        for (const ReportObject& other : b.objects)
            taken = taken || other.name.compare(QStringLiteral("Meo_") + field, Qt::CaseInsensitive) == 0;
    if (!taken) o.name = QStringLiteral("Meo_") + field;
    const ObjectRef ref = m_doc->addObject(band, o);
    selectObjects({ref});
    return ref;
}

void TemplateDesigner::warnFilled(const QStringList& names) {
    if (names.isEmpty()) return;
    // One message lists every affected name, each in its own quotation marks.
    Msg::warning(QStringLiteral("“%1”的内容由程序在打印时填写；改名或删除后，打印时不再填写它。")
                     .arg(names.join(QStringLiteral("”、“"))),
                 QStringLiteral("提醒"));
}

bool TemplateDesigner::renameObject(ObjectRef ref, const QString& name) {
    if (!m_doc->isValid(ref)) return false;
    ReportObject o = m_doc->object(ref);
    const QString trimmed = name.trimmed();
    // An exact match changes nothing.
    if (o.name == trimmed) return true;
    // Filled memos are matched without regard to case, so a rename that only changes case keeps
    // being filled and gives no warning. The rename goes ahead after the warning.
    if (m_catalogue.isFilledMemo(o.name) && o.name.compare(trimmed, Qt::CaseInsensitive) != 0)
        warnFilled({o.name});
    o.name = trimmed;
    commitObject(ref, o);
    return true;
}

bool TemplateDesigner::setObjectText(ObjectRef ref, const QString& text) {
    if (!m_doc->isValid(ref)) return false;
    ReportObject o = m_doc->object(ref);
    if (o.text == text) return true;
    o.text = text;
    QString why;
    // The document may refuse the text and give a reason. The panel is then rebuilt so the editor
    // shows the stored text again.
    if (!m_doc->setObject(ref, o, &why)) {
        Msg::warning(why, QStringLiteral("报表设计"));
        buildProperties();
        return false;
    }
    return true;
}

void TemplateDesigner::commitObject(ObjectRef ref, const ReportObject& o) {
    QString why;
    // On refusal the panel is rebuilt, so its widgets show the stored values again.
    if (!m_doc->setObject(ref, o, &why)) {
        Msg::warning(why, QStringLiteral("报表设计"));
        buildProperties();
    }
}

void TemplateDesigner::deleteSelection() {
    if (m_selection.isEmpty()) return;
    QStringList filled;
    // Filled memos among the selection are collected for one warning before the deletion, which
    // goes ahead anyway.
    for (ObjectRef r : std::as_const(m_selection))
        if (m_doc->isValid(r) && m_catalogue.isFilledMemo(m_doc->object(r).name))
            filled << m_doc->object(r).name;
    warnFilled(filled);
    // The selection is copied and cleared first, because the removal rebuilds the sheet and the
    // old indices no longer fit.
    const QList<ObjectRef> refs = m_selection;
    m_selection.clear();
    m_doc->removeObjects(refs);
}

void TemplateDesigner::alignSelection(AlignMode mode) {
    m_doc->align(m_selection, mode);
}

void TemplateDesigner::addBand(BandType type) {
    // addBand is given the current band (−1 when none) and returns the new band's index, which
    // becomes the selected band.
    const int at = m_doc->addBand(type, m_band);
    selectBand(at);
}

void TemplateDesigner::removeSelectedBand() {
    // Without a current band there is nothing to remove; the user is told instead.
    if (m_band < 0) {
        Msg::info(QStringLiteral("请先选择要删除的区域。"), QStringLiteral("提醒"));
        return;
    }
    QStringList filled;
    for (const ReportObject& o : m_doc->band(m_band).objects)
        if (m_catalogue.isFilledMemo(o.name)) filled << o.name;
    warnFilled(filled);
    // Band and selection are cleared before the removal, so the rebuild it causes neither
    // highlights nor keeps stale indices.
    const int band = m_band;
    m_band = -1;
    m_selection.clear();
    m_doc->removeBand(band);
}

// ---------------------------------------------------------------- properties

namespace {

QDoubleSpinBox* mmBox(const char* name, double value, double min = -1000) {
    // The default minimum of −1000 allows positions and line ends left of or above the band; sizes
    // pass 0.
    return PageSetupDialog::millimetreBox(nullptr, name, value, min);
}

QCheckBox* checkBox(const char* name, const QString& text, bool on) {
    auto* c = new QCheckBox(text);
    c->setObjectName(QLatin1String(name));
    c->setChecked(on);
    return c;
}

QComboBox* choiceBox(const char* name, const QStringList& items, int current) {
    auto* c = new QComboBox;
    c->setObjectName(QLatin1String(name));
    c->addItems(items);
    c->setCurrentIndex(current);
    return c;
}

} // namespace

void TemplateDesigner::buildProperties() {
    // Raised first, so callbacks still pending from the old panel (an editor losing focus as it
    // goes) find a stale generation and do nothing.
    ++m_panelGeneration;
    QWidget* panel = nullptr;
    // One valid object gives its properties; no object with a current band gives the band's;
    // anything else gives a hint.
    if (m_selection.size() == 1 && m_doc->isValid(m_selection.front()))
        panel = objectProperties(m_selection.front());
    else if (m_selection.isEmpty() && m_band >= 0)
        panel = bandProperties(m_band);
    else {
        panel = new QWidget;
        auto* l = new QVBoxLayout(panel);
        l->addWidget(new QLabel(
            m_selection.isEmpty()
                ? QStringLiteral("选择一个对象或区域以修改它的属性。")
                : QStringLiteral("已选择%1个对象：可用“对齐”统一位置和大小。").arg(m_selection.size())));
        l->addStretch();
    }
    // The old panel is deleted later, since this may run inside a signal of one of its own
    // widgets.
    if (QWidget* old = m_props->takeWidget()) old->deleteLater();
    m_props->setWidget(panel);
}

QWidget* TemplateDesigner::objectProperties(ObjectRef ref) {
    // A snapshot used only to fill the widgets. Commits read a fresh copy from the document.
    const ReportObject o = m_doc->object(ref);
    const int gen = m_panelGeneration;
    auto* panel = new QWidget;
    auto* form = new QFormLayout(panel);
    // True only while this panel is the current one.
    auto live = [this, gen] { return gen == m_panelGeneration; };
    // Commits a change of the object made by `apply`.
    auto change = [this, ref, live](std::function<void(ReportObject&)> apply) {
        // The edit is applied to the object as it now stands, so a commit changes just the
        // property that was edited.
        if (!live() || !m_doc->isValid(ref)) return;
        ReportObject copy = m_doc->object(ref);
        apply(copy);
        commitObject(ref, copy);
    };

    static const char* const kinds[] = {"文本", "线条", "矩形", "图片", "条码"};
    form->addRow(QStringLiteral("类型"), new QLabel(QString::fromUtf8(kinds[int(o.kind)])));
    auto* name = new QLineEdit(o.name);
    name->setObjectName(QStringLiteral("EdtName"));
    form->addRow(QStringLiteral("名称"), name);
    connect(name, &QLineEdit::editingFinished, this, [this, ref, name, live] {
        if (live()) renameObject(ref, name->text());
    });

    const bool line = o.kind == ObjectKind::Line;
    // Lines show start and end points (the rect's left/top and right/bottom, which may be
    // reversed) and allow negatives. Other kinds show position and a size of at least 0.
    QDoubleSpinBox* geo[4] = {mmBox("SpnX", line ? o.rect.left() : o.rect.x()),
                              mmBox("SpnY", line ? o.rect.top() : o.rect.y()),
                              mmBox("SpnW", line ? o.rect.right() : o.rect.width(), line ? -1000 : 0),
                              mmBox("SpnH", line ? o.rect.bottom() : o.rect.height(), line ? -1000 : 0)};
    const QStringList geoLabels = line ? QStringList{QStringLiteral("起点X"), QStringLiteral("起点Y"),
                                                     QStringLiteral("终点X"), QStringLiteral("终点Y")}
                                       : QStringList{QStringLiteral("左"), QStringLiteral("上"),
                                                     QStringLiteral("宽"), QStringLiteral("高")};
    for (int i = 0; i < 4; ++i) {
        form->addRow(geoLabels[i], geo[i]);
        // Any of the four boxes rebuilds the whole rect from all of them and commits it straight
        // to the document.
        connect(geo[i], &QDoubleSpinBox::valueChanged, this, [this, ref, geo, line, live] {
            if (!live()) return;
            const QRectF r = line
                                 ? QRectF(QPointF(geo[0]->value(), geo[1]->value()),
                                          QPointF(geo[2]->value(), geo[3]->value()))
                                 : QRectF(geo[0]->value(), geo[1]->value(), geo[2]->value(), geo[3]->value());
            m_doc->setObjectRect(ref, r);
        });
    }

    if (o.kind == ObjectKind::Memo || o.kind == ObjectKind::Barcode) {
        auto* text = new TextEditor;
        text->setObjectName(QStringLiteral("EdtText"));
        text->setPlainText(o.text);
        // The flag is cleared after loading, so only real typing commits on focus-out.
        text->document()->setModified(false);
        text->setMaximumHeight(80);
        text->setToolTip(QStringLiteral("字段和表达式写在方括号内，如 [zcbh]、[sum(yz)]、[Page]"));
        // Text is committed when the editor loses focus, not on every key.
        text->finished = [this, ref, text, live] {
            if (live()) setObjectText(ref, text->toPlainText());
        };
        form->addRow(o.kind == ObjectKind::Memo ? QStringLiteral("内容") : QStringLiteral("条码值"), text);

        auto* font = new QComboBox;
        font->setObjectName(QStringLiteral("CmbFont"));
        font->setEditable(true);
        font->addItems(
            {QStringLiteral("宋体"), QStringLiteral("黑体"), QStringLiteral("楷体"), QStringLiteral("仿宋")});
        font->setCurrentText(o.font.family);
        form->addRow(QStringLiteral("字体"), font);
        // Empty or blank text is ignored; the family is stored trimmed.
        connect(font, &QComboBox::currentTextChanged, this, [change](const QString& f) {
            if (!f.trimmed().isEmpty()) change([f](ReportObject& x) { x.font.family = f.trimmed(); });
        });
        auto* size = new QDoubleSpinBox;
        size->setObjectName(QStringLiteral("SpnFontSize"));
        size->setRange(4, 96);
        size->setDecimals(1);
        size->setValue(o.font.size);
        // Keyboard tracking is off, so a typed size commits on Enter or focus-out, not on each
        // digit.
        size->setKeyboardTracking(false);
        form->addRow(QStringLiteral("字号"), size);
        connect(size, &QDoubleSpinBox::valueChanged, this,
                [change](double v) { change([v](ReportObject& x) { x.font.size = v; }); });
    }

    if (o.kind == ObjectKind::Memo) {
        auto* styles = new QWidget;
        auto* row = new QHBoxLayout(styles);
        row->setContentsMargins(0, 0, 0, 0);
        const struct {
            const char* name;
            const char* text;
            // A pointer to member lets one loop wire up all three styles.
            bool ReportFont::*member;
        } fontFlags[] = {{"ChkBold", "粗体", &ReportFont::bold},
                         {"ChkItalic", "斜体", &ReportFont::italic},
                         {"ChkUnderline", "下划线", &ReportFont::underline}};
        for (const auto& f : fontFlags) {
            QCheckBox* c = checkBox(f.name, QString::fromUtf8(f.text), o.font.*(f.member));
            row->addWidget(c);
            connect(c, &QCheckBox::toggled, this, [change, m = f.member](bool on) {
                change([m, on](ReportObject& x) { x.font.*m = on; });
            });
        }
        form->addRow(QStringLiteral("字形"), styles);

        // The box indices come from the alignment flags: horizontal centre 1, right 2, else left
        // 0; vertical top 0, bottom 2, else centre 1. The default AlignLeft|AlignVCenter gives 0
        // and 1.
        const int h = (o.align & Qt::AlignHCenter) ? 1 : (o.align & Qt::AlignRight) ? 2 : 0;
        const int v = (o.align & Qt::AlignTop) ? 0 : (o.align & Qt::AlignBottom) ? 2 : 1;
        auto* align =
            choiceBox("CmbAlign", {QStringLiteral("左"), QStringLiteral("中"), QStringLiteral("右")}, h);
        auto* valign =
            choiceBox("CmbVAlign", {QStringLiteral("上"), QStringLiteral("中"), QStringLiteral("下")}, v);
        form->addRow(QStringLiteral("水平对齐"), align);
        form->addRow(QStringLiteral("垂直对齐"), valign);
        auto setAlign = [change, align, valign] {
            static const Qt::Alignment hs[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
            static const Qt::Alignment vs[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
            // Both boxes together make the new alignment: indices 2 and 0 give
            // AlignRight|AlignTop.
            const Qt::Alignment a = hs[align->currentIndex()] | vs[valign->currentIndex()];
            change([a](ReportObject& x) { x.align = a; });
        };
        connect(align, &QComboBox::currentIndexChanged, this, setAlign);
        connect(valign, &QComboBox::currentIndexChanged, this, setAlign);

        auto* frames = new QWidget;
        auto* frow = new QHBoxLayout(frames);
        frow->setContentsMargins(0, 0, 0, 0);
        const struct {
            const char* name;
            const char* text;
            int side;
        } sides[] = {{"ChkFrameLeft", "左", Frame::Left},
                     {"ChkFrameTop", "上", Frame::Top},
                     {"ChkFrameRight", "右", Frame::Right},
                     {"ChkFrameBottom", "下", Frame::Bottom}};
        for (const auto& s : sides) {
            QCheckBox* c = checkBox(s.name, QString::fromUtf8(s.text), o.frame & s.side);
            frow->addWidget(c);
            connect(c, &QCheckBox::toggled, this, [change, side = s.side](bool on) {
                // Sets or clears one bit: frame 5 (left and right) with Top checked becomes 7.
                change([side, on](ReportObject& x) { x.frame = on ? (x.frame | side) : (x.frame & ~side); });
            });
        }
        form->addRow(QStringLiteral("边框"), frames);

        const struct {
            const char* name;
            const char* text;
            bool ReportObject::*member;
        } flags[] = {{"ChkWrap", "自动换行", &ReportObject::wrap},
                     {"ChkShrink", "缩小字体以适应", &ReportObject::shrink},
                     {"ChkStretch", "随内容伸展", &ReportObject::stretch}};
        for (const auto& f : flags) {
            QCheckBox* c = checkBox(f.name, QString::fromUtf8(f.text), o.*(f.member));
            form->addRow(QString(), c);
            connect(c, &QCheckBox::toggled, this,
                    [change, m = f.member](bool on) { change([m, on](ReportObject& x) { x.*m = on; }); });
        }
        auto* rotation = choiceBox(
            "CmbRotation",
            {QStringLiteral("0"), QStringLiteral("90"), QStringLiteral("180"), QStringLiteral("270")},
            o.rotation / 90);
        form->addRow(QStringLiteral("旋转角度"), rotation);
        connect(rotation, &QComboBox::currentIndexChanged, this,
                [change](int i) { change([i](ReportObject& x) { x.rotation = i * 90; }); });
        auto* format = new QLineEdit(o.format);
        format->setObjectName(QStringLiteral("EdtFormat"));
        format->setPlaceholderText(QStringLiteral("如 ###0.00 或 yyyy-MM-dd"));
        form->addRow(QStringLiteral("显示格式"), format);
        connect(format, &QLineEdit::editingFinished, this, [change, format] {
            const QString f = format->text().trimmed();
            change([f](ReportObject& x) { x.format = f; });
        });
    }

    if (o.kind == ObjectKind::Barcode) {
        auto* type = choiceBox("CmbBarcode",
                               {QStringLiteral("Code 128"), QStringLiteral("Code 39"),
                                QStringLiteral("EAN-13"), QStringLiteral("QR 码")},
                               int(o.barcode));
        form->addRow(QStringLiteral("条码类型"), type);
        connect(type, &QComboBox::currentIndexChanged, this,
                [change](int i) { change([i](ReportObject& x) { x.barcode = BarcodeType(i); }); });
        QCheckBox* show = checkBox("ChkShowText", QStringLiteral("条码下显示文字"), o.showText);
        form->addRow(QString(), show);
        connect(show, &QCheckBox::toggled, this,
                [change](bool on) { change([on](ReportObject& x) { x.showText = on; }); });
    }

    // The line width applies to memos (frames), lines and rectangles.
    if (o.kind != ObjectKind::Picture && o.kind != ObjectKind::Barcode) {
        auto* width = new QDoubleSpinBox;
        width->setObjectName(QStringLiteral("SpnLineWidth"));
        width->setRange(0.05, 5);
        width->setDecimals(2);
        width->setSingleStep(0.1);
        width->setSuffix(QStringLiteral(" mm"));
        width->setValue(o.lineWidth);
        width->setKeyboardTracking(false);
        form->addRow(QStringLiteral("线宽"), width);
        connect(width, &QDoubleSpinBox::valueChanged, this,
                [change](double v) { change([v](ReportObject& x) { x.lineWidth = v; }); });
    }

    if (o.kind == ObjectKind::Picture) {
        auto* load = new QPushButton(QStringLiteral("更换图片..."));
        load->setObjectName(QStringLiteral("BtnLoadPicture"));
        form->addRow(QString(), load);
        connect(load, &QPushButton::clicked, this, [this, change] {
            QFileDialog dialog(this, QStringLiteral("选择图片"), QString(),
                               QStringLiteral("图片文件 (*.png *.jpg *.jpeg *.bmp)"));
            dialog.setObjectName(QStringLiteral("OpenPictureDialog"));
            dialog.setOption(QFileDialog::DontUseNativeDialog);
            dialog.setFileMode(QFileDialog::ExistingFile);
            if (Modal::exec(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
            QImage img;
            if (!img.load(dialog.selectedFiles().constFirst())) {
                Msg::warning(
                    QStringLiteral("无法读取图片文件“%1”。").arg(dialog.selectedFiles().constFirst()));
                return;
            }
            // The new image replaces the old one; the object's box keeps its size.
            change([img](ReportObject& x) { x.picture = img; });
        });
    }
    // Objects the program fills while printing say so in their panel.
    if (m_catalogue.isFilledMemo(o.name))
        form->addRow(new QLabel(QStringLiteral("此对象的内容由程序在打印时填写。")));
    return panel;
}

QWidget* TemplateDesigner::bandProperties(int bandIndex) {
    // A snapshot used only to fill the widgets.
    const ReportBand b = m_doc->band(bandIndex);
    const int gen = m_panelGeneration;
    auto* panel = new QWidget;
    auto* form = new QFormLayout(panel);
    auto change = [this, bandIndex, gen](std::function<void(ReportBand&)> apply) {
        // Stale panels and removed bands are ignored. The edit is applied to the band as it now
        // stands.
        if (gen != m_panelGeneration || bandIndex >= int(m_doc->tmpl().bands.size())) return;
        ReportBand copy = m_doc->band(bandIndex);
        apply(copy);
        m_doc->setBand(bandIndex, copy);
    };
    form->addRow(QStringLiteral("区域"), new QLabel(bandTypeCaption(b.type)));
    auto* name = new QLineEdit(b.name);
    name->setObjectName(QStringLiteral("EdtBandName"));
    form->addRow(QStringLiteral("名称"), name);
    connect(name, &QLineEdit::editingFinished, this, [change, name] {
        const QString n = name->text().trimmed();
        change([n](ReportBand& x) { x.name = n; });
    });
    QDoubleSpinBox* height = mmBox("SpnBandHeight", b.height, 0);
    form->addRow(QStringLiteral("高度"), height);
    // The height goes through setBandHeight, as the handle does, and not through setBand.
    connect(height, &QDoubleSpinBox::valueChanged, this, [this, bandIndex, gen](double v) {
        if (gen == m_panelGeneration) m_doc->setBandHeight(bandIndex, v);
    });
    auto* source = new QComboBox;
    source->setObjectName(QStringLiteral("CmbSource"));
    source->setEditable(true);
    // The blank first entry means the band names no source.
    source->addItem(QString());
    for (const CatalogueSource& s : m_catalogue.sources)
        source->addItem(s.name);
    source->setCurrentText(b.source);
    form->addRow(QStringLiteral("数据源"), source);
    // An editable combo reports every typed character as well as each picked entry, and each
    // commits the trimmed text.
    connect(source, &QComboBox::currentTextChanged, this, [change](const QString& s) {
        const QString v = s.trimmed();
        change([v](ReportBand& x) { x.source = v; });
    });
    if (b.type == BandType::GroupHeader) {
        auto* cond = new QLineEdit(b.conditionText);
        cond->setObjectName(QStringLiteral("EdtCondition"));
        cond->setPlaceholderText(QStringLiteral("如 [sybm]"));
        form->addRow(QStringLiteral("分组条件"), cond);
        connect(cond, &QLineEdit::editingFinished, this, [this, change, cond, gen] {
            if (gen != m_panelGeneration) return;
            QString text = cond->text().trimmed();
            // Outer brackets are stripped for parsing while the text is kept as written, so
            // "[sybm]" parses as "sybm" and is stored as "[sybm]".
            QString inner = text;
            if (inner.startsWith(QLatin1Char('[')) && inner.endsWith(QLatin1Char(']')))
                inner = inner.mid(1, inner.size() - 2);
            QString why;
            auto expr = Expr::parse(inner, &why);
            // A condition that does not parse is refused with its reason, and the panel is rebuilt
            // to show the stored condition.
            if (!expr) {
                Msg::warning(QStringLiteral("分组条件“%1”有误：%2").arg(text, why),
                             QStringLiteral("报表设计"));
                buildProperties();
                return;
            }
            change([text, expr](ReportBand& x) {
                x.conditionText = text;
                x.condition = expr;
            });
        });
    }
    const struct {
        const char* name;
        const char* text;
        bool ReportBand::*member;
        // Print-if-empty and new-page-after show only for data bands, keep-together only for group
        // headers, stretch for every band.
        bool shown;
    } flags[] = {{"ChkPrintIfEmpty", "无数据时打印一次", &ReportBand::printIfEmpty, b.type == BandType::Data},
                 {"ChkKeepTogether", "与第一行保持在同一页", &ReportBand::keepTogether,
                  b.type == BandType::GroupHeader},
                 {"ChkBandStretch", "随内容伸展", &ReportBand::stretch, true},
                 {"ChkNewPageAfter", "每行之后换页", &ReportBand::newPageAfter, b.type == BandType::Data}};
    for (const auto& f : flags) {
        if (!f.shown) continue;
        QCheckBox* c = checkBox(f.name, QString::fromUtf8(f.text), b.*(f.member));
        form->addRow(QString(), c);
        connect(c, &QCheckBox::toggled, this,
                [change, m = f.member](bool on) { change([m, on](ReportBand& x) { x.*m = on; }); });
    }
    if (b.type == BandType::Data) {
        auto* columns = new QSpinBox;
        columns->setObjectName(QStringLiteral("SpnColumns"));
        // One to twenty label columns.
        columns->setRange(1, 20);
        columns->setValue(b.columns);
        columns->setKeyboardTracking(false);
        form->addRow(QStringLiteral("分栏数"), columns);
        connect(columns, &QSpinBox::valueChanged, this,
                [change](int v) { change([v](ReportBand& x) { x.columns = v; }); });
        const struct {
            const char* name;
            const char* text;
            double ReportBand::*member;
        } sizes[] = {{"SpnColumnWidth", "栏宽(0=平分)", &ReportBand::columnWidth},
                     {"SpnColumnGap", "栏间距", &ReportBand::columnGap},
                     {"SpnRowGap", "行间距", &ReportBand::rowGap}};
        for (const auto& s : sizes) {
            // Column width, column gap and row gap are mm of at least 0; a column width of 0
            // shares the page width.
            QDoubleSpinBox* box = mmBox(s.name, b.*(s.member), 0);
            form->addRow(QString::fromUtf8(s.text), box);
            connect(box, &QDoubleSpinBox::valueChanged, this,
                    [change, m = s.member](double v) { change([m, v](ReportBand& x) { x.*m = v; }); });
        }
        QCheckBox* down = checkBox("ChkColumnsDown", QStringLiteral("先竖后横排列"), b.columnsDown);
        form->addRow(QString(), down);
        connect(down, &QCheckBox::toggled, this,
                [change](bool on) { change([on](ReportBand& x) { x.columnsDown = on; }); });
    }
    return panel;
}

// ---------------------------------------------------------------- commands

bool TemplateDesigner::save() {
    QString why;
    // The warnings are gathered before saving. The template is saved anyway and the warnings are
    // shown afterwards.
    const QStringList warnings = m_doc->warnings(m_catalogue);
    if (!m_doc->save(m_path, &why)) {
        Msg::warning(QStringLiteral("报表“%1.rmf”没有保存：%2").arg(m_name, why), QStringLiteral("保存失败"));
        return false;
    }
    if (!warnings.isEmpty())
        Msg::warning(
            QStringLiteral("报表“%1.rmf”已保存。请核对：\n%2").arg(m_name, warnings.join(QLatin1Char('\n'))),
            QStringLiteral("提醒"));
    return true;
}

bool TemplateDesigner::preview() {
    Report report;
    QString why;
    // The current, unsaved template goes through its XML form into a fresh Report, so the preview
    // shows the edits and the engine checks them as it would a file.
    if (!report.loadData(m_doc->tmpl().toXml(), &why)) {
        Msg::warning(QStringLiteral("报表无法预览：%1").arg(why), QStringLiteral("报表设计"));
        return false;
    }
    // Every source a data band reads gets blank rows: the layout shows
    // without data.
    for (const ReportBand& b : m_doc->tmpl().bands)
        if (b.type == BandType::Data && !b.source.isEmpty() && !report.dataSource(b.source))
            report.setDataSource(b.source, std::make_shared<ListDataSource>(
                                               QStringList(), QVector<QVector<QVariant>>(PreviewRows)));
    // A paper too small for the template, or for a text shrunk or fitted to
    // its box, is said and shows no preview.
    PreparedReport pages;
    // prepare reports its own failures, so nothing more is said here.
    if (!ReportPreview::prepare(report, this, &pages)) return false;
    // Deleted later: a screen reader may still have events of it to answer.
    auto* view = new ReportPreview(&report, std::move(pages), this);
    Modal::exec(view);
    view->takePrepared(); // the pages go with this function's report
    // Modal::dispose receives the view once its dialog has returned.
    Modal::dispose(view);
    return true;
}

void TemplateDesigner::pageSetup() {
    DesignerPageSetup dialog(m_doc->tmpl().page, this);
    if (Modal::exec(&dialog) != QDialog::Accepted) return;
    const PageSetup page = dialog.page();
    const PageSetup& old = m_doc->tmpl().page;
    // The page is set only when something differs, so accepting without changes leaves the
    // document as it was.
    if (page.width != old.width || page.height != old.height || page.landscape != old.landscape ||
        page.margins != old.margins)
        m_doc->setPage(page);
}

bool TemplateDesigner::confirmClose() {
    if (!m_doc->isModified()) return true;
    const auto answer = Msg::ask(
        QStringLiteral("提示"), QStringLiteral("报表“%1.rmf”已修改，是否保存？").arg(m_name),
        MsgIcon::Question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    // Yes closes only if the save succeeds, No discards the changes, and Cancel keeps the designer
    // open.
    if (answer == QMessageBox::Yes) return save();
    return answer == QMessageBox::No;
}

void TemplateDesigner::reject() {
    // m_closing makes the question come once, whichever of reject and closeEvent comes second.
    if (m_closing || !confirmClose()) return;
    m_closing = true;
    QDialog::reject();
}

void TemplateDesigner::closeEvent(QCloseEvent* event) {
    // A close that is refused is ignored, so the window stays open.
    if (m_closing || confirmClose()) {
        m_closing = true;
        QDialog::closeEvent(event);
    } else {
        event->ignore();
    }
}

// ---------------------------------------------------------------- page set-up

DesignerPageSetup::DesignerPageSetup(const PageSetup& page, QWidget* parent)
    : PageSetupDialog(ReportPreview::layoutOf(page), parent) {
    // The dialog edits a page layout, converted to and from PageSetup by ReportPreview.
    setObjectName(QStringLiteral("DesignerPageSetup"));
}

PageSetup DesignerPageSetup::page() const {
    return ReportPreview::setupOf(pageLayout());
}

// ---------------------------------------------------------------- opening

bool OpenTemplateDesigner(const QString& templateName) {
    // A missing template returns false with no message.
    if (!PrintFromTemplate::templateExists(templateName)) return false;
    BusyCursor busy;
    const QString path = PrintFromTemplate::templatePath(templateName);
    QFile f(path);
    ReportTemplate tmpl;
    QString why;
    Report check;
    // The file must both load in the report engine and parse as a template. The checks stop at the
    // first failure, and why holds that step's reason.
    const bool read = f.open(QIODevice::ReadOnly);
    const QByteArray xml = read ? f.readAll() : QByteArray();
    if (!read) why = f.errorString();
    if (!read || !check.loadData(xml, &why) || !ReportTemplate::parse(xml, &tmpl, &why)) {
        // The busy cursor is released before the message box appears.
        busy.release();
        Msg::warning(QStringLiteral("报表文件“%1.rmf”已损坏，无法打开：\n%2").arg(templateName, why),
                     QStringLiteral("报表文件错误"));
        return false;
    }
    TemplateDesigner designer(templateName, path, tmpl, templateCatalogue(templateName));
    busy.release();
    // The designer runs modally here; true means it was opened, whether or not anything was saved.
    Modal::exec(&designer);
    return true;
}

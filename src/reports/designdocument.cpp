/*
 * Holds the template being edited in the designer and turns every change into an undoable
 * snapshot. Each editing method checks its arguments against the current template, then calls
 * edit, which copies the template, applies the change to the copy and pushes a SnapshotCommand
 * holding both versions. QUndoStack::push runs redo, which installs the new copy through restore
 * and emits changed; undo restores the earlier copy the same way. fieldSource and warnings only
 * read the template. save checks that the XML loads before writing it, then marks the stack clean.
 */
#include "reports/designdocument.h"

#include "reports/report.h"

#include <QMap>
#include <QSaveFile>
#include <QUndoCommand>

#include <cmath>

// One edit: the template before and after it.
class SnapshotCommand : public QUndoCommand {
  public:
    // Both templates are held whole, so undo and redo need no per-field inverse: they swap entire
    // templates.
    SnapshotCommand(DesignDocument* doc, ReportTemplate before, ReportTemplate after, const QString& text)
        : QUndoCommand(text), m_doc(doc), m_before(std::move(before)), m_after(std::move(after)) {}
    void undo() override { m_doc->restore(m_before); }
    void redo() override { m_doc->restore(m_after); }

  private:
    // The command calls back into this document, so the document must outlive the undo stack that
    // holds the command.
    DesignDocument* m_doc;
    ReportTemplate m_before;
    ReportTemplate m_after;
};

// These are the captions the designer shows per band type; a value outside the enum gives an empty
// string.
QString bandTypeCaption(BandType type) {
    switch (type) {
    case BandType::Title:
        return QStringLiteral("报表标题");
    case BandType::PageHeader:
        return QStringLiteral("页眉");
    case BandType::ColumnHeader:
        return QStringLiteral("栏头");
    case BandType::GroupHeader:
        return QStringLiteral("分组头");
    case BandType::Data:
        return QStringLiteral("数据区");
    case BandType::GroupFooter:
        return QStringLiteral("分组尾");
    case BandType::Summary:
        return QStringLiteral("报表合计");
    case BandType::PageFooter:
        return QStringLiteral("页脚");
    }
    return {};
}

DesignDocument::DesignDocument(const ReportTemplate& tmpl, QObject* parent) : QObject(parent), m_tmpl(tmpl) {}

bool DesignDocument::isValid(ObjectRef r) const {
    return r.band >= 0 && r.band < int(m_tmpl.bands.size()) && r.index >= 0 &&
           r.index < int(m_tmpl.bands[r.band].objects.size());
}

// Used by the commands' undo and redo. It pushes nothing itself, so it adds no step to the undo
// history.
void DesignDocument::restore(const ReportTemplate& t) {
    m_tmpl = t;
    emit changed();
}

// The change is made on a copy; the push then runs redo, which is what replaces m_tmpl and emits
// changed. An edit that changes nothing still adds a step, which is why several callers return
// early when nothing would change.
void DesignDocument::edit(const QString& what, const std::function<void(ReportTemplate&)>& change) {
    ReportTemplate after = m_tmpl;
    change(after);
    m_undo.push(new SnapshotCommand(this, m_tmpl, std::move(after), what));
}

int DesignDocument::addBand(BandType type, int after) {
    // A negative or too-large `after` appends the band; otherwise it goes right after `after`.
    // With 3 bands, after=1 gives at=2 and after=-1 gives at=3.
    const int at = after < 0 || after >= int(m_tmpl.bands.size()) ? int(m_tmpl.bands.size()) : after + 1;
    edit(QStringLiteral("添加区域"), [&](ReportTemplate& t) {
        ReportBand b;
        b.type = type;
        b.height = type == BandType::Data ? 6 : 8;
        // freeName reads m_tmpl rather than the copy t; the two still match at this point in the
        // change.
        b.name = freeName(QStringLiteral("Band"));
        if (type == BandType::Data && !t.bands.empty()) {
            // A data band reads the first source the template already uses.
            for (const ReportBand& other : t.bands)
                if (other.type == BandType::Data && !other.source.isEmpty()) {
                    b.source = other.source;
                    break;
                }
        }
        // When no data band has a source yet, the new data band falls back to RMDBDataSet1.
        if (type == BandType::Data && b.source.isEmpty()) b.source = QStringLiteral("RMDBDataSet1");
        t.bands.insert(t.bands.begin() + at, std::move(b));
    });
    return at;
}

void DesignDocument::removeBand(int band) {
    if (band < 0 || band >= int(m_tmpl.bands.size())) return;
    // `band` was range-checked against m_tmpl, and the copy t has the same bands.
    edit(QStringLiteral("删除区域"), [&](ReportTemplate& t) { t.bands.erase(t.bands.begin() + band); });
}

void DesignDocument::setBandHeight(int band, double heightMm) {
    // Negative heights become 0 before the no-change test, so setting -1 on a band of height 0
    // records nothing.
    heightMm = qMax(0.0, heightMm);
    if (band < 0 || band >= int(m_tmpl.bands.size()) || m_tmpl.bands[band].height == heightMm) return;
    edit(QStringLiteral("区域高度"), [&](ReportTemplate& t) { t.bands[band].height = heightMm; });
}

void DesignDocument::setBand(int band, const ReportBand& settings) {
    if (band < 0 || band >= int(m_tmpl.bands.size())) return;
    edit(QStringLiteral("区域属性"), [&](ReportTemplate& t) {
        // Only the band's settings are replaced; its existing objects are kept whatever objects
        // `settings` carries.
        std::vector<ReportObject> objects = std::move(t.bands[band].objects);
        t.bands[band] = settings;
        t.bands[band].objects = std::move(objects);
    });
}

// Tries prefix1, prefix2, … and returns the first name that no band or object uses, ignoring case.
// With Memo1 and memo2 taken, it returns Memo3.
QString DesignDocument::freeName(const QString& prefix) const {
    for (int n = 1;; ++n) {
        const QString name = prefix + QString::number(n);
        bool taken = false;
        for (const ReportBand& b : m_tmpl.bands) {
            taken = taken || b.name.compare(name, Qt::CaseInsensitive) == 0;
            for (const ReportObject& o : b.objects)
                taken = taken || o.name.compare(name, Qt::CaseInsensitive) == 0;
        }
        if (!taken) return name;
    }
}

ObjectRef DesignDocument::addObject(int band, ReportObject object) {
    if (band < 0 || band >= int(m_tmpl.bands.size())) return {};
    if (object.name.isEmpty()) {
        // Indexed by ObjectKind's value, so these prefixes must follow the enum's order.
        static const char* const prefixes[] = {"Memo", "Line", "Rect", "Picture", "Barcode"};
        object.name = freeName(QLatin1String(prefixes[int(object.kind)]));
    }
    if (object.kind == ObjectKind::Memo || object.kind == ObjectKind::Barcode) {
        QString why;
        // A memo or barcode text that does not compile is kept as literal text instead of being
        // refused, and the reason is dropped.
        if (!object.compiled.compile(object.text, &why)) object.compiled.setLiteral(object.text);
    }
    // The object goes to the end of the band, so its index is the band's current object count.
    const ObjectRef ref{band, int(m_tmpl.bands[band].objects.size())};
    edit(QStringLiteral("添加对象"), [&](ReportTemplate& t) { t.bands[band].objects.push_back(object); });
    return ref;
}

void DesignDocument::removeObjects(QList<ObjectRef> refs) {
    // Invalid refs are dropped first, and an empty list adds no undo step.
    refs.removeIf([this](ObjectRef r) { return !isValid(r); });
    if (refs.isEmpty()) return;
    // From the back, so the indexes still to remove stay right.
    std::sort(refs.begin(), refs.end(), [](ObjectRef a, ObjectRef b) {
        return a.band != b.band ? a.band > b.band : a.index > b.index;
    });
    // After sorting, duplicate refs sit next to each other and unique drops them. Without this, an
    // index would be erased twice and take a neighbour with it.
    refs.erase(std::unique(refs.begin(), refs.end()), refs.end());
    edit(QStringLiteral("删除对象"), [&](ReportTemplate& t) {
        for (ObjectRef r : refs)
            t.bands[r.band].objects.erase(t.bands[r.band].objects.begin() + r.index);
    });
}

void DesignDocument::moveObjects(const QList<ObjectRef>& refs, double dxMm, double dyMm) {
    // A zero move adds no step; invalid refs in the list are skipped inside the edit.
    if ((dxMm == 0 && dyMm == 0) || refs.isEmpty()) return;
    edit(QStringLiteral("移动对象"), [&](ReportTemplate& t) {
        for (ObjectRef r : refs)
            if (isValid(r)) t.bands[r.band].objects[r.index].rect.translate(dxMm, dyMm);
    });
}

void DesignDocument::setObjectRect(ObjectRef ref, const QRectF& rectMm) {
    // No step is recorded when the rectangle is unchanged.
    if (!isValid(ref) || object(ref).rect == rectMm) return;
    edit(QStringLiteral("对象大小"),
         [&](ReportTemplate& t) { t.bands[ref.band].objects[ref.index].rect = rectMm; });
}

bool DesignDocument::setObject(ObjectRef ref, ReportObject o, QString* error) {
    if (!isValid(ref)) return false;
    if (o.kind == ObjectKind::Memo || o.kind == ObjectKind::Barcode) {
        // Unlike addObject, a text that does not compile is refused here: `error` is filled and
        // the template is left untouched.
        if (!o.compiled.compile(o.text, error)) return false;
    }
    o.literal = false;
    edit(QStringLiteral("对象属性"), [&](ReportTemplate& t) { t.bands[ref.band].objects[ref.index] = o; });
    return true;
}

void DesignDocument::align(const QList<ObjectRef>& refs, AlignMode mode) {
    QList<ObjectRef> valid;
    for (ObjectRef r : refs)
        if (isValid(r)) valid << r;
    // Alignment needs the reference object and at least one other.
    if (valid.size() < 2) return;
    // The first object chosen is the reference the others follow.
    const QRectF first = object(valid.front()).rect.normalized();
    edit(QStringLiteral("对齐"), [&](ReportTemplate& t) {
        for (ObjectRef r : valid.mid(1)) {
            QRectF& rect = t.bands[r.band].objects[r.index].rect;
            const QRectF n = rect.normalized();
            switch (mode) {
            case AlignMode::Left:
                rect.translate(first.left() - n.left(), 0);
                break;
            case AlignMode::Right:
                rect.translate(first.right() - n.right(), 0);
                break;
            case AlignMode::Top:
                rect.translate(0, first.top() - n.top());
                break;
            case AlignMode::Bottom:
                rect.translate(0, first.bottom() - n.bottom());
                break;
            case AlignMode::HCenter:
                rect.translate(first.center().x() - n.center().x(), 0);
                break;
            case AlignMode::VCenter:
                rect.translate(0, first.center().y() - n.center().y());
                break;
            case AlignMode::SameWidth:
                // The object's own width sign is kept, so a mirrored rectangle stays mirrored
                // while taking the reference's size.
                rect.setWidth(rect.width() < 0 ? -first.width() : first.width());
                break;
            case AlignMode::SameHeight:
                rect.setHeight(rect.height() < 0 ? -first.height() : first.height());
                break;
            }
        }
    });
}

void DesignDocument::setPage(const PageSetup& page) {
    // A step is always recorded here, even when the page settings are the same.
    edit(QStringLiteral("页面设置"), [&](ReportTemplate& t) { t.page = page; });
}

namespace {

// The source a band's unqualified fields come from, as the engine finds it:
// its own source, else that of the data band it belongs to, else the first
// data band's.
QString fieldSourceOf(const ReportTemplate& t, int band) {
    const auto& bands = t.bands;
    if (!bands[band].source.isEmpty()) return bands[band].source;
    const BandType type = bands[band].type;
    // Headers look forward to the next data band and group footers back to the previous one. That
    // band's source is returned even when empty, with no further fallback.
    if (type == BandType::ColumnHeader || type == BandType::GroupHeader) {
        for (int i = band + 1; i < int(bands.size()); ++i)
            if (bands[i].type == BandType::Data) return bands[i].source;
    } else if (type == BandType::GroupFooter) {
        for (int i = band - 1; i >= 0; --i)
            if (bands[i].type == BandType::Data) return bands[i].source;
    }
    // The fallback skips data bands without a source; if there are none, the result is empty.
    for (const ReportBand& b : bands)
        if (b.type == BandType::Data && !b.source.isEmpty()) return b.source;
    return {};
}

} // namespace

QString DesignDocument::fieldSource(int band) const {
    // An out-of-range band gives an empty string before fieldSourceOf, which indexes without
    // checks, is reached.
    return band >= 0 && band < int(m_tmpl.bands.size()) ? fieldSourceOf(m_tmpl, band) : QString();
}

QStringList DesignDocument::warnings(const TemplateCatalogue& catalogue) const {
    QStringList out;
    // Field checks run only when the catalogue lists sources; an empty catalogue skips them.
    if (!catalogue.sources.isEmpty()) {
        for (const ReportTemplate::FieldUse& use : m_tmpl.fieldUses()) {
            if (catalogue.hasField(use.source, use.field)) continue;
            const CatalogueSource* source = catalogue.source(use.source);
            const QString shown = use.field;
            const QString line =
                source ? QStringLiteral("字段“%1”不在数据源“%2”中").arg(shown, source->name)
                       : QStringLiteral("字段“%1”的数据源“%2”不由程序提供").arg(shown, use.source);
            // Lines are compared ignoring case, so a field used in several places is reported
            // once.
            if (!out.contains(line, Qt::CaseInsensitive)) out << line;
        }
    }
    // Names differing only in case share one entry. The message shows the first spelling met and
    // the count, so Memo1 and MEMO1 give one line saying 2 objects.
    QMap<QString, QStringList> names; // lower-case name -> names as written
    for (const QString& name : m_tmpl.objectNames())
        names[name.toLower()] << name;
    for (const QStringList& same : std::as_const(names))
        if (same.size() > 1)
            out << QStringLiteral("对象名“%1”重复（%2个对象）").arg(same.front()).arg(same.size());
    return out;
}

bool DesignDocument::save(const QString& path, QString* error) {
    const QByteArray xml = m_tmpl.toXml();
    Report check;
    // The XML is loaded back into a Report first, so a template the engine cannot read is never
    // written; the loader's error is passed on.
    if (!check.loadData(xml, error)) return false;
    QSaveFile f(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(xml) != xml.size() || !f.commit()) {
        *error = f.errorString();
        return false;
    }
    // Marks the current undo state as the saved one.
    m_undo.setClean();
    return true;
}

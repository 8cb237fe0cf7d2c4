#pragma once
// The template being designed, without widgets: every edit of the designer
// is one step here, undone and redone as a whole (each step keeps the
// template before and after it). Positions dragged with the mouse snap to
// whole millimetres; typed values are kept as typed. Saving checks the
// template reads back, lists fields outside the catalogue and duplicate
// object names as warnings, and replaces the file atomically.
#include "reports/reporttemplate.h"
#include "reports/templatecatalogue.h"

#include <QObject>
#include <QUndoStack>

#include <cmath>
#include <functional>

// An object of the template: its band and its place in the band.
struct ObjectRef {
    int band = -1;
    int index = -1;
    bool operator==(const ObjectRef&) const = default;
};

enum class AlignMode { Left, Right, Top, Bottom, HCenter, VCenter, SameWidth, SameHeight };

class DesignDocument : public QObject {
    Q_OBJECT
  public:
    explicit DesignDocument(const ReportTemplate& tmpl, QObject* parent = nullptr);

    const ReportTemplate& tmpl() const { return m_tmpl; }
    QUndoStack* undoStack() { return &m_undo; }
    bool isModified() const { return !m_undo.isClean(); }

    const ReportBand& band(int i) const { return m_tmpl.bands.at(i); }
    const ReportObject& object(ObjectRef r) const { return m_tmpl.bands.at(r.band).objects.at(r.index); }
    bool isValid(ObjectRef r) const;

    // One undoable step: the edit changes a copy of the template.
    void edit(const QString& what, const std::function<void(ReportTemplate&)>& change);

    // Bands. A new band goes after `after` (-1: at the end); returns its index.
    int addBand(BandType type, int after = -1);
    void removeBand(int band);
    void setBandHeight(int band, double heightMm);
    void setBand(int band, const ReportBand& settings); // settings only; objects stay

    // Objects. A new object without a name gets a free one ("Memo3").
    ObjectRef addObject(int band, ReportObject object);
    void removeObjects(QList<ObjectRef> refs);
    void moveObjects(const QList<ObjectRef>& refs, double dxMm, double dyMm);
    void setObjectRect(ObjectRef ref, const QRectF& rectMm);
    // Replaces an object's settings. False with a reason when its text or
    // value does not read as a memo text (an open bracket, a bad expression).
    bool setObject(ObjectRef ref, ReportObject object, QString* error);
    void align(const QList<ObjectRef>& refs, AlignMode mode);

    void setPage(const PageSetup& page);

    // The source a band's unqualified fields come from, as the engine finds
    // it: its own, else its data band's, else the first data band's.
    QString fieldSource(int band) const;

    // A name no object has, "<prefix><n>".
    QString freeName(const QString& prefix) const;

    // Fields the template reads that its catalogue lacks, and object names
    // used more than once, as lines of a warning.
    QStringList warnings(const TemplateCatalogue& catalogue) const;
    // Writes the template (QSaveFile); false with the reason, the file
    // untouched. Marks the document unmodified on success.
    bool save(const QString& path, QString* error);

    static double snap(double mm) { return std::round(mm); }

  signals:
    void changed();

  private:
    friend class SnapshotCommand;
    void restore(const ReportTemplate& t);

    ReportTemplate m_tmpl;
    QUndoStack m_undo;
};

// The text band types have in the designer ("数据区"...).
QString bandTypeCaption(BandType type);

#pragma once
// The template designer: the bands of a template stacked on a design sheet
// (QGraphicsView), a palette of objects (text, line, rectangle, picture,
// barcode), the field catalogue (a field dragged onto a band makes a memo
// "[field]"), a property panel for the selected object or band, align
// tools, page set-up, undo/redo and a preview with blank rows. Objects
// dragged with the mouse move and resize in whole millimetres; a band's
// height is dragged at its lower edge. Saving writes the file atomically;
// the next print loads it.
#include "reports/designdocument.h"
#include "widgets/pagepreview.h"

#include <QDialog>
#include <QPointer>

class QComboBox;
class QDoubleSpinBox;
class QGraphicsScene;
class QGraphicsView;
class QScrollArea;
class QTreeWidget;
class QCheckBox;
class QSpinBox;

class TemplateDesigner : public QDialog {
    Q_OBJECT
  public:
    enum class Tool { Select, Memo, Line, Rect, Picture, Barcode };

    TemplateDesigner(const QString& templateName, const QString& path, const ReportTemplate& tmpl,
                     const TemplateCatalogue& catalogue, QWidget* parent = nullptr);
    ~TemplateDesigner() override;

    DesignDocument* document() { return m_doc; }
    QGraphicsScene* scene() const { return m_scene; }
    const TemplateCatalogue& catalogue() const { return m_catalogue; }
    static constexpr double PxPerMm = 96.0 / 25.4; // scene units at 100 %

    Tool tool() const { return m_tool; }
    void setTool(Tool tool);
    // Places an object of the current tool at a point of a band (mm from the
    // band's corner, snapped), selects it and goes back to the select tool.
    // A picture asks for its file first; none chosen places nothing.
    ObjectRef placeObject(int band, QPointF mm);
    // A field dropped on a band: a memo "[field]" ("[source.field]" when the
    // band reads another source).
    ObjectRef dropField(int band, QPointF mm, const QString& source, const QString& field);

    QList<ObjectRef> selectedObjects() const { return m_selection; }
    void selectObjects(const QList<ObjectRef>& refs);
    int selectedBand() const { return m_band; }
    void selectBand(int band);

    // Property edits of the selected object, as the panel makes them: false
    // (with a message) when refused.
    bool renameObject(ObjectRef ref, const QString& name);
    bool setObjectText(ObjectRef ref, const QString& text);
    void deleteSelection();
    void alignSelection(AlignMode mode);
    void addBand(BandType type);
    void removeSelectedBand();

    bool save();      // BtnSave
    bool preview();   // BtnPreview: false when the template does not lay out
    void pageSetup(); // BtnPageSetup
    void reject() override;

    // Rows each data band gets in the preview.
    static constexpr int PreviewRows = 8;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    friend class DesignScene;
    friend class BandItem;
    friend class BandHandle;
    friend class ObjectItem;

    QWidget* buildToolBar();
    QTreeWidget* buildCatalogue();
    void rebuildScene();
    void refreshTitle();
    void buildProperties();
    QWidget* objectProperties(ObjectRef ref);
    QWidget* bandProperties(int band);
    void commitObject(ObjectRef ref, const ReportObject& o);
    void onSceneSelection();
    bool confirmClose();
    void warnFilled(const QStringList& names);
    QString fieldToken(int band, const QString& source, const QString& field) const;

    QString m_name;
    QString m_path;
    TemplateCatalogue m_catalogue;
    DesignDocument* m_doc;
    QGraphicsScene* m_scene;
    QGraphicsView* m_view;
    QScrollArea* m_props;
    QTreeWidget* m_fields;
    Tool m_tool = Tool::Select;
    QList<ObjectRef> m_selection;
    int m_band = -1;
    bool m_rebuilding = false;
    int m_panelGeneration = 0;
    bool m_closing = false;
};

// Page set-up of the designer: the common page set-up (paper, orientation,
// margins in mm) over the template's page.
class DesignerPageSetup : public PageSetupDialog {
    Q_OBJECT
  public:
    explicit DesignerPageSetup(const PageSetup& page, QWidget* parent = nullptr);
    PageSetup page() const;
};

// Opens the designer on a template file (no right test): the file test, the
// busy cursor while it loads, a message naming a file that does not read.
// Returns true when the designer was shown.
bool OpenTemplateDesigner(const QString& templateName);

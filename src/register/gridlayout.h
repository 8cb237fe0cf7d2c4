#pragma once
// Stored column layouts of the list grids (table `fieldshow`, one row per
// design column of each of the nine keys): which columns show, with which
// caption and width, at which position. Rows are addressed by `field_name`.
#include <QString>
#include <QStringList>

class DataGrid;

// What differs between the nine keys: their column-visibility editor, the
// columns it must keep shown, its messages and the load's field formats.
struct GridLayoutKey {
    QString key;
    QString editorName; // the editor's objectName (its class in the design)
    QString editorCaption;
    QStringList mandatory;    // captions that cannot be hidden
    QString mandatoryMessage; // shown (caption "提醒") when one is selected for hiding
    QString okMessage;        // after the editor saved
    QString saveMessage;      // after the layout save
    QStringList sumFields;    // footer sums the load sets
    QStringList centredFields;
    QStringList moneyFields;   // "###0.00"
    QStringList percentFields; // "###0.00%"
    // The editor opens centred on the screen; otherwise where a dialog opens
    // by itself (over the window that opened it).
    bool editorCentredOnScreen = true;
};

const GridLayoutKey* gridLayoutKey(const QString& key);

// Sets the key's field formats, alignments and footer sums on the grid's
// model; true when a footer sum was added (the totals must be read again).
bool ApplyLayoutKey(DataGrid* grid, const QString& key);

// Applies the stored layout of `key` to the grid: its columns in `index_id`
// order (ties by `id`), shown or hidden, with caption, field and width, and
// the key's field formats and footer sums. An error is shown and leaves the
// grid as it was; returns false then.
bool LoadGridLayout(DataGrid* grid, const QString& key);

// "保存表格的属性": stores the width and position of every column of the grid;
// positions are renumbered for hidden columns too, so no two rows tie. For
// key `zcinfo` the right `xtgl_savegrid` is checked first. One transaction.
bool SaveGridLayout(DataGrid* grid, const QString& key);

// "设置表格列显示": opens the key's column-visibility editor (for `zcinfo`
// after checking `xtgl_setgrid`) and, when it saved, reloads the grid's layout.
bool EditGridLayout(DataGrid* grid, const QString& key);

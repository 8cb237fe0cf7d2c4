#pragma once
// The one-column vocabularies (eight dictionaries and the four custom lists):
// their configuration as data, and the checks and writes of their add/modify
// dialog. Records copy a chosen value as text, so nothing here cascades.
#include "core/msg.h"

#include <QString>

#include <optional>

enum class DictKind { Zcmc, Cfdd, Syqk, Zjfs, Jldw, Qlfs, Rklx, Cklx, Zdy1, Zdy2, Zdy3, Zdy4 };

// One refusal: the message box to show.
struct DictMessage {
    QString text;
    QString caption;
    MsgIcon icon = MsgIcon::Information;
};

struct DictConfig {
    QString table;  // zcmc_set ... zdy4
    QString column; // zcmc ... zdy4
    QString right;  // checked by every opener

    // List form.
    QString listClass;   // the list's form: Tfrmcfdd_set ..., Tfrmzdylbset
    QString listCaption; // window caption (dictionaries) or tab caption (custom lists)
    QString columnTitle;
    QString nameSuffix; // "" for the dictionaries, "_1" ... "_4" on the custom-list tabs
    int gridNumber = 1; // DBGridEh1 ... DBGridEh4, ToolBar1 ... ToolBar4
    bool picker = false;
    QString hint; // grid hint when not opened as a picker
    QString deletePrefix;
    QString chooseEmpty;
    QString modifyEmpty;
    QString deleteEmpty;

    // Add/modify dialog.
    QString dialogClass;
    QString label;
    QString addCaption;
    QString modifyCaption;
    bool saveIsDefault = true; // otherwise Enter in the edit moves the focus to 保存
    QString required;
    QString quote;
    DictMessage duplicateOnAdd;
    DictMessage duplicateOnModify;
    QString modifiedCaption; // caption of "修改成功！"

    QString editName() const { return QStringLiteral("Edt") + column; }
    QString gridName() const { return QStringLiteral("DBGridEh%1").arg(gridNumber); }
    // The list's entry in the shared list texts (export messages).
    QString listKey() const { return listClass + QLatin1Char('.') + gridName(); }
};

const DictConfig& dictConfig(DictKind kind);
inline constexpr DictKind customListKinds[] = {DictKind::Zdy1, DictKind::Zdy2, DictKind::Zdy3,
                                               DictKind::Zdy4};

// Checks a trimmed value in the dialog's order: empty, single quote, duplicate.
// modifyId is the row being modified (none when adding), currentValue its
// stored value: an unchanged value is not checked for duplicates, and a change
// of letter case only does not count as a duplicate of the row itself.
std::optional<DictMessage> checkDictValue(DictKind kind, const QString& value,
                                          std::optional<qint64> modifyId = std::nullopt,
                                          const QString& currentValue = {});

// Writes on the main connection; throw DbError. Values are stored as given
// (the dialog passes trimmed, checked text).
qint64 addDictValue(DictKind kind, const QString& value);
void modifyDictValue(DictKind kind, qint64 id, const QString& value);
void deleteDictValue(DictKind kind, qint64 id);

// The list's query: key and value in id order (the table's own order).
QString dictListSql(DictKind kind);

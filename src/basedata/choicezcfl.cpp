/*
 * Asset category picker: TTreePicker over the Pyjm::Category tree, given its form name, caption,
 * hints and the messages for quotes, no categories, or choosing “资产分类”.
 */
#include "choicezcfl.h"

Tfrmchoicezcfl::Tfrmchoicezcfl(QWidget* parent)
    : TTreePicker(Pyjm::Category,
                  {QStringLiteral("frmchoicezcfl"), QStringLiteral("选择资产分类"),
                   QStringLiteral("资产分类"), QStringLiteral("双击鼠标左键，选择该资产分类！"),
                   QStringLiteral("查找资产分类"), QStringLiteral("输入资产分类名称或拼音简码查找"),
                   QStringLiteral("资产分类栏内数值里不能出现引号，否则无法快速定位！"),
                   QStringLiteral("没有可以选择的资产分类！"), QStringLiteral("“资产分类”不能选择！")},
                  parent) {}

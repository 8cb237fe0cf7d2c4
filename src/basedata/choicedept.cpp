/*
 * Department picker: TTreePicker over the Pyjm::Department tree, given its form name, caption,
 * hints and the messages for quotes, no departments, or choosing “部门列表”.
 */
#include "choicedept.h"

Tfrmchoicedept::Tfrmchoicedept(QWidget* parent)
    : TTreePicker(Pyjm::Department,
                  {QStringLiteral("frmchoicedept"), QStringLiteral("选择部门"), QStringLiteral("部门分类"),
                   QStringLiteral("双击鼠标左键，选择部门！"), QStringLiteral("查找部门分类"),
                   QStringLiteral("输入部门名称或拼音简码查找"),
                   QStringLiteral("部门查找栏内数值里不能出现引号，否则无法快速定位！"),
                   QStringLiteral("没有可以选择的部门！"), QStringLiteral("“部门列表”不能选择！")},
                  parent) {}

/* Writes the import template workbooks shipped with the program. Run
 * make_templates.sh after changing a template's columns; the .xlsx files it
 * writes are committed and compiled in through templates.qrc. */
#include <xlsxwriter.h>

#include <stdio.h>

/* Each Titles array gives row 0 of one template and its Sample array gives row 1, entry for entry;
   writeTemplate reads as many entries of both as the count main passes, so both must hold at least
   that many. */
static const char* staffTitles[] = {"编号",     "姓名", "性别",     "工作部门", "录用时间", "身份证号",
                                    "联系电话", "手机", "联系地址", "离职时间", "备注",     "是否离职"};
static const char* staffSample[] = {"0001",        "张三",        "男", "办公室", "2024-01-05", "",
                                    "023-12345678", "13800000000", "",   "",       "",           "否"};

/* Each Wide list holds zero-based column indexes that are widened to 20, ended by -1;
   writeTemplate stops at the first negative entry, so the terminator must stay last. */
static const int staffWide[] = {5, 8, -1}; /* 身份证号, 联系地址 */

static const char* assetTitles[] = {"资产编号", "资产名称", "规格型号", "资产分类", "详细配置", "国标编码",
                                    "生产厂家", "出厂日期", "增加方式", "使用部门", "使用情况", "存放地点",
                                    "保管人员", "购置日期", "资产数量", "计量单位", "资产单价", "净残值率",
                                    "折旧方法", "使用年限", "备注",     "登记日期", "登记人"};
static const char* assetSample[] = {"ZC0001",     "台式电脑",   "联想M720",   "电子设备", "i5/8G/512G", "",
                                    "联想",       "2024-01-02", "购置",       "办公室",   "在用",       "201室",
                                    "张三",       "2024-01-05", "1",          "台",       "4500.00",    "5",
                                    "平均年限法", "5",          "",           "2024-01-05", "admin"};
static const int assetWide[] = {1, 4, 6, 20, -1}; /* 资产名称, 详细配置, 生产厂家, 备注 */

/* One title and sample set serves two workbooks: main passes 2 columns for zcpd_simple (资产编号,
   盘点数量) and all 4 for zcpd_full. */
static const char* countTitles[] = {"资产编号", "盘点数量", "盘点日期", "盘点人"};
static const char* countSample[] = {"ZC0001", "1", "2024-01-05", "张三"};
static const int countWide[] = {0, -1}; /* 资产编号 */
static const char* itemTitles[] = {"物品编号", "物品名称", "物品分类", "条形码",   "规格型号", "单位",
                                   "产地",     "预设单价", "库存上限", "库存下限", "备注"};
static const char* itemSample[] = {"0001", "订书机", "办公文具", "6901234567890", "12号", "个",
                                   "上海", "15.50",  "100",      "10",            ""};
static const int itemWide[] = {1, 3, 10, -1}; /* 物品名称, 条形码, 备注 */
static const char* supplierTitles[] = {"供应商编号", "供应商名称", "联系人",   "联系电话", "手机",
                                       "传真",       "联系地址",   "银行账号", "备注"};
static const char* supplierSample[] = {"0001",         "某某办公用品公司", "李四", "010-12345678", "13800000000",
                                       "010-12345679", "某市某路1号",      "6222000000000000", ""};
static const int supplierWide[] = {1, 6, 7, 8, -1}; /* 供应商名称, 联系地址, 银行账号, 备注 */

/* One sheet "Sheet1": bold framed titles over one sample row, every column
 * formatted as text so that codes such as 0001 keep their zeros. */
static int writeTemplate(const char* path, const char** titles, const char** sample, int columns,
                         const int* wide) {
    lxw_workbook* wb = workbook_new(path);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Sheet1");
    lxw_format* title = workbook_add_format(wb);
    format_set_bold(title);
    format_set_border(title, LXW_BORDER_THIN);
    lxw_format* text = workbook_add_format(wb);
    format_set_num_format(text, "@");
    /* Every column first gets width 12 and the text format, and the next loop sets width 20 on the
       wide ones; the later setting of a column replaces the earlier, so the two loops must stay in
       this order. */
    for (int c = 0; c < columns; ++c)
        worksheet_set_column(ws, c, c, 12, text);
    for (const int* w = wide; *w >= 0; ++w)
        worksheet_set_column(ws, *w, *w, 20, text);
    for (int c = 0; c < columns; ++c) {
        worksheet_write_string(ws, 0, c, titles[c], title);
        worksheet_write_string(ws, 1, c, sample[c], text);
    }
    /* The file is only written out at close, so an unwritable path is reported from this call. */
    if (workbook_close(wb) != LXW_NO_ERROR) {
        fprintf(stderr, "cannot write %s\n", path);
        return 1;
    }
    return 0;
}

int main(void) {
    /* Bitwise | rather than || means every workbook is attempted even after one fails, and the
       exit status is 1 when any of them failed. */
    return writeTemplate("bgry_import.xlsx", staffTitles, staffSample, 12, staffWide) |
           writeTemplate("zc_import.xlsx", assetTitles, assetSample, 23, assetWide) |
           writeTemplate("zcpd_simple.xlsx", countTitles, countSample, 2, countWide) |
           writeTemplate("zcpd_full.xlsx", countTitles, countSample, 4, countWide) |
           writeTemplate("dzyhp_import.xlsx", itemTitles, itemSample, 11, itemWide) |
           writeTemplate("gyszl_import.xlsx", supplierTitles, supplierSample, 9, supplierWide);
}

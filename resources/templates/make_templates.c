/* Writes the import template workbooks shipped with the program. Run
 * make_templates.sh after changing a template's columns; the .xlsx files it
 * writes are committed and compiled in through templates.qrc. */
#include <xlsxwriter.h>

#include <stdio.h>

static const char* staffTitles[] = {"编号",     "姓名", "性别",     "工作部门", "录用时间", "身份证号",
                                    "联系电话", "手机", "联系地址", "离职时间", "备注",     "是否离职"};
static const char* staffSample[] = {"0001",        "张三",        "男", "办公室", "2024-01-05", "",
                                    "023-12345678", "13800000000", "",   "",       "",           "否"};

int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : "bgry_import.xlsx";
    lxw_workbook* wb = workbook_new(path);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Sheet1");
    lxw_format* title = workbook_add_format(wb);
    format_set_bold(title);
    format_set_border(title, LXW_BORDER_THIN);
    lxw_format* text = workbook_add_format(wb);
    format_set_num_format(text, "@"); /* numbers such as 0001 keep their zeros */
    for (int c = 0; c < 12; ++c) {
        worksheet_set_column(ws, c, c, c == 5 || c == 8 ? 20 : 12, text);
        worksheet_write_string(ws, 0, c, staffTitles[c], title);
        worksheet_write_string(ws, 1, c, staffSample[c], text);
    }
    if (workbook_close(wb) != LXW_NO_ERROR) {
        fprintf(stderr, "cannot write %s\n", path);
        return 1;
    }
    return 0;
}

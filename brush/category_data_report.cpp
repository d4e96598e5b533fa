// brush/category_data_report.cpp: the alert that tells the user where a
// category data file went wrong.
#include "brush/category_data.h"

void report_category_data_problem(const CategoryDataProblem& problem, const char* file_name)
{
    const std::string location = brush_file_location_text(
        brush_file_string(kCategoryDataMessagesList, kCategoryDataLocationItem), file_name ? file_name : "",
        uint32_t(problem.line), uint32_t(problem.column));
    show_brush_file_alert(location, brush_file_string(problem.list, problem.item));
}

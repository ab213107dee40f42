#include "reports/output.h"

#include "datasets/numtext.h"
#include "reports/reportlines.h"

namespace tavo {

const char* output_form_name(OutputForm f) {
    switch (f) {
    case OutputForm::repo_print: return "repo_print";
    case OutputForm::wfrepo_print: return "wfrepo_print";
    case OutputForm::inprepo_print: return "inprepo_print";
    case OutputForm::opsrepo_print: return "opsrepo_print";
    case OutputForm::appxrepo_print: return "appxrepo_print";
    }
    return "repo_print";
}

OutputResult output_step(OutputSinks& sinks, OutputForm form, const std::vector<ReportLine>& lines,
                         const ReportLayout& layout, OutputState& st,
                         const std::filesystem::path& reportsFolder) {
    int loc = sinks.choose(form);
    if (loc < 0 || loc > 3)
        loc = 0;
    st.print_loc = loc;
    switch (loc) {
    case 1:
        return sinks.print(lines, layout) ? OutputResult::Printed : OutputResult::PrintCancelled;
    case 2:
        sinks.preview(lines, layout);
        return OutputResult::Previewed;
    case 3: {
        auto name = sinks.fileName();
        if (!name)
            return OutputResult::FileCancelled;
        st.printfilename = *name;
        return sinks.writeFile(reportsFolder / *name, report_text(lines)) ? OutputResult::Written
                                                                         : OutputResult::WriteFailed;
    }
    default:
        return OutputResult::Cancelled;
    }
}

std::optional<std::string> print_file_name(std::string_view typed,
                                           const std::filesystem::path& reportsFolder,
                                           std::string_view ext) {
    const std::string name = trim(typed);
    if (name.empty() || name.front() == '.' || name.find("..") != std::string::npos)
        return std::nullopt;
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F)
            return std::nullopt;
        switch (c) {
        case '/': case '\\': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
            return std::nullopt;
        default:
            break;
        }
    }
    const std::string file = name + std::string(ext);
    // The result must be a file directly in the reports folder.
    std::filesystem::path folder = reportsFolder.lexically_normal();
    if (folder.filename().empty() && folder.has_parent_path() && folder != folder.root_path())
        folder = folder.parent_path();
    const std::filesystem::path p = (folder / file).lexically_normal();
    if (p.parent_path() != folder || p.filename() != file)
        return std::nullopt;
    return file;
}

} // namespace tavo

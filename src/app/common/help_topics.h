// Every help topic the program opens, each named once with its number. The
// help layer takes a HelpTopic, not a bare number, so a form can only ask for
// a topic that is listed here; each topic has its page in help_pages.cpp, and
// the topic numbers are also the names of the pages in <work>/help.
#pragma once

#include <cstddef>
#include <iterator>

namespace tavo {

// name, number: one line per topic, in number order.
// clang-format off
#define TAVO_HELP_TOPICS(X)                                                    \
    X(about, 10)                         /* About dialog */                    \
    X(browse_undelete, 20)               /* input browse/undelete forms */     \
    X(durable_budgets_page, 30)          /* budget editor, Durable Budgets */  \
    X(fuel_multiplier, 42)               /* implements' "Fuel Multiplier " */  \
    X(budget_data_list, 70)              /* list_ops */                        \
    X(operations_page, 80)               /* budget editor, Operations */       \
    X(products_page, 90)                 /* budget editor, Products */         \
    X(budget_report_order, 110)          /* whichtabord */                     \
    X(title_page, 120)                   /* budget editor, Title */            \
    X(combine_sets, 160)                 /* combform */                        \
    X(copy_budgets, 170)                 /* Copy Budgets */                    \
    X(create_set, 190)                   /* Create New Data Set */             \
    X(delete_sets, 200)                  /* delsetform */                      \
    X(towed_implements, 290)             /* implements editor */               \
    X(import_sets, 300)                  /* ximpform */                        \
    X(add_year, 320)                     /* Add a Year */                      \
    X(operating_input_categories, 330)   /* categories editor */               \
    X(input_lists, 340)                  /* inputselect */                     \
    X(input_reports, 350)                /* appxselect */                      \
    X(labor, 400)                        /* labor editor */                    \
    X(open_sets, 430)                    /* Open dialog */                     \
    X(operating_inputs, 450)             /* operating inputs editor */         \
    X(operation_names, 460)              /* operation/activity names editor */ \
    X(options, 470)                      /* setupform */                       \
    X(products, 490)                     /* products editor */                 \
    X(renumber_budgets, 510)             /* Renumber Budgets */                \
    X(budget_reports, 530)               /* budselect */                       \
    X(whole_farm_reports, 540)           /* fwfselect */                       \
    X(residual_cost_items, 550)          /* residuals editor */                \
    X(save_set_as, 600)                  /* Save Data Set As */                \
    X(self_propelled, 610)               /* self-propelled machines editor */  \
    X(single_durables, 620)              /* single durable inputs editor */    \
    X(single_durables_page, 630)         /* budget editor, Single Durables */  \
    X(tractors_harvesters, 670)          /* tractors/harvesters editor */      \
    X(universal_parameters, 680)         /* universal parameters editor */     \
    X(whole_farm_plan, 700)              /* Whole Farm Plan */                 \
    X(whole_farm_report_order, 730)      /* whichfmord */                      \
    X(input_report_order, 740)           /* whichapxord */                     \
    X(contents, 990)                     /* the Help pad and the main window */
// clang-format on

namespace help_topic {

// Unscoped so that a topic still reads as its number where a number is
// wanted (the "helpTopic" property, page file names), while a bare number
// does not convert to a topic.
enum Topic : int {
#define TAVO_HELP_TOPIC_ENUMERATOR(name, number) name = number,
    TAVO_HELP_TOPICS(TAVO_HELP_TOPIC_ENUMERATOR)
#undef TAVO_HELP_TOPIC_ENUMERATOR
};

struct Entry {
    Topic topic;
    const char* name;
};

// The registry: every topic, in number order.
inline constexpr Entry all[] = {
#define TAVO_HELP_TOPIC_ENTRY(name, number) {name, #name},
    TAVO_HELP_TOPICS(TAVO_HELP_TOPIC_ENTRY)
#undef TAVO_HELP_TOPIC_ENTRY
};

inline constexpr std::size_t count = std::size(all);

// The pages are looked up by binary search over the same order.
constexpr bool in_number_order() {
    for (std::size_t i = 1; i < count; ++i)
        if (all[i - 1].topic >= all[i].topic)
            return false;
    return true;
}
static_assert(in_number_order(), "help topics must be listed in number order, each once");

} // namespace help_topic

#undef TAVO_HELP_TOPICS

using HelpTopic = help_topic::Topic;

} // namespace tavo

/*
 * Fills "%s" marks by plain text search, not printf formatting, and resumes after each inserted
 * text, so marks inside values stay literal and the product-name loop ends.
 */
#include "state/MessageText.h"

#include <cstring>

#include "state/WizardState.h"

std::string FillIn(const char* pattern, std::initializer_list<const char*> values) {
    std::string text = pattern;
    size_t from = 0;
    for (const char* value : values) {
        const size_t at = text.find("%s", from);
        if (at == std::string::npos) break;
        text.replace(at, 2, value);
        // Pattern "a %s" with value "%s": the mark is at 2, the search resumes at 4.
        from = at + std::strlen(value);
    }
    return text;
}

std::string WithProductName(const char* pattern) {
    const std::string product = AppStrings[AppProductName];
    std::string text = pattern;
    for (size_t at = text.find("%s"); at != std::string::npos; at = text.find("%s", at + product.size())) {
        text.replace(at, 2, product);
    }
    return text;
}

std::string ProductName() { return AppStrings[AppProductName]; }

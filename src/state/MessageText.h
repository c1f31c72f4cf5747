// Filling the "%s" marks of the program's message texts. Only "%s" is a mark: any other
// '%' in a pattern or a value is text.
#pragma once

#include <initializer_list>
#include <string>

// pattern with its "%s" marks replaced by values, in order; marks beyond the values are
// left as they are, and a mark inside a filled-in value is never filled.
std::string FillIn(const char* pattern, std::initializer_list<const char*> values);

// The product name as the texts show it.
std::string ProductName();

// pattern with every "%s" replaced by the product name.
std::string WithProductName(const char* pattern);

#pragma once

// The drawn rows of a query table to assistive technology: a table whose children are its cells,
// named by what they show; pressing a cell does what a click does (opens the title's note or
// edits the property).
namespace QueryTableAccessibility {

// Installs the factory once; every table calls it.
void install();

} // namespace QueryTableAccessibility

#pragma once

// What screen readers are told about the explore web's chips: a note chip is one button whose
// default action does what a click does, with a named action "Open Note"; a folder chip is a
// button that is selected while its folder is shown.
namespace ExploreAccessibility {

// Installs the interfaces once per process.
void install();

} // namespace ExploreAccessibility

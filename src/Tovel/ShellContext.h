#pragma once

class AppWindows;
class Scheduler;
class TovelWelcomeWindow;
class VaultStore;

// What the main window's content needs of the shell around it.
struct ShellContext {
    VaultStore &store;
    Scheduler &scheduler;
    AppWindows &windows;
    TovelWelcomeWindow &welcome;
};

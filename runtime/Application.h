#pragma once

#include <memory>
#include <string>

#include "runtime/ApplicationListener.h"
#include "runtime/FormHost.h"
#include "runtime/FormManager.h"
#include "runtime/GameBase.h"
#include "runtime/Rgba.h"
#include "runtime/ScreenInfo.h"

namespace parlex {

// The program's shell: the one object that owns the main window and its
// message loop, the form manager and the drawing mode. The forms reach it
// as their FormHost through the form stack; the screens through the
// services their controller hands them.
class Application : public FormHost {
public:
    explicit Application(const std::u16string& name);
    ~Application() override;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    static Application& instance();
    static bool exists();

    const std::u16string& name() const { return m_name; }
    Rgba background_colour() const override { return m_background; }
    ApplicationListener* listener() const override { return m_listener; }
    void set_listener(ApplicationListener* listener) { m_listener = listener; }

    FormManager& forms() { return *m_forms; }
    // The skin framework installs the real form manager here.
    void set_form_manager(std::unique_ptr<FormManager> forms) override;

    GameBase& engine() { return *m_engine; }
    platform::WindowHandle window() const { return m_engine->window(); }

    void run() { m_engine->run(); }
    void pump() { m_engine->pump(); }
    void set_game_input(bool on) { m_engine->set_game_input(on); }
    void set_gdi_mode(bool task_bar_shown) { m_engine->set_gdi_mode(task_bar_shown); }
    void set_direct_mode(int orientation) { m_engine->set_direct_mode(orientation); }
    NativeTextEdit* text_edit() const override { return m_engine->text_edit(); }
    void set_text_edit(NativeTextEdit* widget, bool create_window) override {
        m_engine->set_text_edit(widget, create_window);
    }
    void minimise() { m_engine->minimise(); }
    void bring_to_front() { m_engine->bring_to_front(); }
    void quit() { m_engine->quit(); }
    void mark_external() { m_engine->mark_external(); }
    bool is_active() const { return m_engine->is_active(); }
    ScreenInfo client_area() const override { return m_engine->client_area(); }
    static bool is_smartphone() { return GameBase::is_smartphone(); }

private:
    Rgba m_background;
    ApplicationListener* m_listener = nullptr;
    std::u16string m_name;
    std::unique_ptr<FormManager> m_forms;
    std::unique_ptr<GameBase> m_engine;
};

}  // namespace parlex

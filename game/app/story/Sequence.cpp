/*
 * Plays story steps one after another, handing each frame and event to the current step and moving
 * on when it is done. The owner attaches a stage, adds steps, calls start and then update every
 * frame. Steps get the sequence as their owner and act on the stage through it: firing events,
 * filling containers, playing sounds. Without a stage those calls do nothing.
 */
#include "game/app/story/Sequence.h"

#include "engine/ui/Container.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextTyper.h"
#include "game/app/story/StoryStep.h"
#include "game/world/Theme.h"

namespace game {

Sequence::Sequence(const std::string& name)
    : m_name(name)
{
}

Sequence::~Sequence() = default;

void Sequence::attach(StoryStage* stage, engine::TextTyper* typer)
{
    m_stage = stage;
    m_typer = typer;
    m_index = 0;
    // Attaching only rewinds; the steps and the theme stay, and nothing plays until start.
    m_running = false;
    m_finished = false;
}

void Sequence::start()
{
    m_index = 0;
    if (m_steps.empty())
        return;
    const engine::Ref<StoryStep> first = m_steps.front();
    first->setOwner(this);
    first->start();
    m_running = true;
    m_finished = false;
}

void Sequence::stop()
{
    if (hasCurrentStep()) {
        const engine::Ref<StoryStep> current = m_steps[size_t(m_index)];
        // The index stays on the stopped step, and m_finished is not set, so a stopped sequence
        // does not count as finished.
        current->stop();
    }
    m_running = false;
}

void Sequence::update(engine::FrameEvent& event)
{
    if (!hasCurrentStep()) {
        end();
        return;
    }
    if (!m_running)
        return;
    // The local reference keeps the step alive through its update, even if an event it fires leads
    // to clear.
    const engine::Ref<StoryStep> current = m_steps[size_t(m_index)];
    current->update(event);
    // At most one step ends per frame; the next one is started now and gets its first update in
    // the next frame.
    if (current->isDone())
        advance();
}

void Sequence::advance()
{
    ++m_index;
    if (!hasCurrentStep()) {
        end();
        return;
    }
    const engine::Ref<StoryStep> next = m_steps[size_t(m_index)];
    next->setOwner(this);
    next->start();
}

void Sequence::end()
{
    // Update comes here every frame once the steps have run out. Only a sequence still running
    // becomes finished, and later calls change nothing.
    if (m_running)
        m_finished = true;
    m_running = false;
}

void Sequence::onEvent(const std::string& event)
{
    if (!m_running || !hasCurrentStep())
        return;
    const engine::Ref<StoryStep> current = m_steps[size_t(m_index)];
    current->onEvent(event);
}

void Sequence::fireEvent(const std::string& action, const std::string& param)
{
    if (m_stage)
        m_stage->handleStoryEvent(action, param);
}

void Sequence::setLayout(const std::string& componentName, engine::Component* layout)
{
    auto* dest = m_stage ? m_stage->find<engine::Container>(componentName) : nullptr;
    if (!dest || !layout)
        return;
    // The container is emptied first, so the layout replaces what was shown.
    dest->removeAllChildren();
    dest->addChild(layout);
}

void Sequence::setImage(const std::string& componentName, const std::string& imageName)
{
    // Without a theme the image is made from null, and it still replaces the container's old
    // content.
    const engine::Ref<engine::Image> image
        = new engine::Image(m_theme ? m_theme->getImage(imageName) : nullptr);
    auto* dest = m_stage ? m_stage->find<engine::Container>(componentName) : nullptr;
    if (!dest)
        return;
    dest->removeAllChildren();
    dest->addChild(image.get());
}

void Sequence::playSound(const std::string& name)
{
    // Sounds come from the stage's theme, not from m_theme, which serves the images.
    if (Theme* theme = m_stage ? m_stage->getStageSoundTheme() : nullptr)
        theme->playSound(name, 1.0f, 1.0f);
}

void Sequence::setTheme(const std::string& file)
{
    const engine::Ref<Theme> theme = new Theme;
    theme->load(file);
    // Assigned after loading, so the former theme stays in place if load throws.
    m_theme = theme;
}

void Sequence::useTheme(Theme* theme)
{
    m_theme = theme;
}

void Sequence::addStep(StoryStep* step)
{
    if (step)
        m_steps.emplace_back(step);
}

StoryStep* Sequence::getStep(int32_t index) const
{
    return index >= 0 && index < getStepCount() ? m_steps[size_t(index)].get() : nullptr;
}

void Sequence::clear()
{
    m_steps.clear();
    m_theme = nullptr;
    m_typer = nullptr;
    // Drops the stage too, so attach is needed before the sequence can show anything again.
    m_stage = nullptr;
    m_running = false;
}

} // namespace game

/*
 * Moves the album on by a one-shot timer that is armed anew after each change. schedule works out
 * the due time, saves it with the shelves and arms the timer; automaticChange runs when it fires,
 * and advance makes the change, which a user's request also reaches through nextMemories. A demo
 * album has its places turned round on the spot, while other albums are loaded again by the
 * loader. The timer callbacks hold the controller through a QPointer and find this object through
 * it, so a late one does nothing.
 */
#include "main/shell/controller/RotationSchedule.h"

#include <QDate>
#include <QPointer>
#include <array>

#include "main/shell/controller/Log.h"
#include "main/shell/controller/Quorvel.h"

namespace qv {

RotationSchedule::RotationSchedule(Quorvel& app, const ControllerServices& services,
                                   Frequency frequency)
    : app_(app), services_(services), frequency_(frequency) {}

Frequency RotationSchedule::frequencyForHours(std::optional<std::int64_t> hours) {
    // The range first: adding 1 to a stored maximum would overflow.
    if (!hours || *hours < -1 || *hours > 8) return Frequency::daily;
    // The index is the hours plus 1: −1 takes slot 0, manual; 3 takes slot 4, daily; 4 takes slot
    // 5, every four hours; 8 takes the last slot.
    static constexpr std::array<Frequency, 10> table{
        Frequency::manual, Frequency::daily,     Frequency::hourly, Frequency::twoHours,
        Frequency::daily,  Frequency::fourHours, Frequency::daily,  Frequency::daily,
        Frequency::daily,  Frequency::eightHours};
    return table[std::size_t(*hours + 1)];
}

void RotationSchedule::schedule(bool resuming) {
    ShelfLibrary& library = app_.loader().library();
    // The old timer goes first, so it can't fire for a due time that is being replaced, and manual
    // is left with none.
    timer_.reset();
    // A resumed due time is kept whatever the frequency is. Without a stored one, resuming works
    // out a new one like any other call.
    if (!(resuming && library.due)) {
        // Intervals count from now and not from the last due time, so a change that came late
        // pushes the following one back as well.
        const json::Date now = services_.today.clock();
        switch (frequency_) {
            case Frequency::hourly:
                library.due = json::Date{now.sinceReferenceDate + 3600};
                break;
            case Frequency::twoHours:
                library.due = json::Date{now.sinceReferenceDate + 7200};
                break;
            case Frequency::fourHours:
                library.due = json::Date{now.sinceReferenceDate + 14400};
                break;
            case Frequency::eightHours:
                library.due = json::Date{now.sinceReferenceDate + 28800};
                break;
            case Frequency::manual:
                library.due.reset();
                break;
            case Frequency::daily: {
                // Cleared first, so a time the calendar can't break down leaves nothing due and no
                // timer.
                library.due.reset();
                const auto& calendar = services_.today.calendar;
                // Daily means the start of the next calendar day, not 24 hours on: from the
                // afternoon of 31 January it is the start of 1 February. addDays carries over the
                // ends of months and years.
                if (const auto day = calendar.components(now)) {
                    const QDate next =
                        QDate(int(day->year), int(day->month), int(day->day)).addDays(1);
                    if (next.isValid())
                        library.due = calendar.startOfDay(
                            {.year = next.year(), .month = next.month(), .day = next.day()});
                }
                break;
            }
        }
    }
    app_.loader().saveShelf();
    if (library.due)
        timer_ = services_.timers.at(*library.due, [self = QPointer<Quorvel>(&app_)] {
            if (self) self->rotation().automaticChange();
        });
}

void RotationSchedule::automaticChange() {
    const bool free =
        app_.shelf().mode() != Quorvel::Mode::playing && !app_.shelf().dropping() &&
        !services_.pages.isOpen() && !services_.panel.hasSheet() &&
        services_.stage.card().preparation.kind() == AlbumCard::Preparation::Case::ready;
    if (free) {
        // The change comes before the new due time. advance catches a failed load, so the schedule
        // goes on to the next interval even then.
        advance(true);
        schedule(false);
        return;
    }
    // The stored due time stays in the past while waiting, so a run that resumes before the change
    // still finds it due.
    timer_ = services_.timers.after(15, [self = QPointer<Quorvel>(&app_)] {
        if (self) self->rotation().automaticChange();
    });
}

void RotationSchedule::advance(bool automatic) {
    ShelfPresenter& shelf = app_.shelf();
    AlbumLoader& loader = app_.loader();
    if (shelf.mode() == Quorvel::Mode::playing) return;
    if (AlbumLoader::isDemo(loader.activeAlbum())) {
        ShelfAlbum& active = loader.activeAlbum();
        if (shelf.mode() == Quorvel::Mode::desktop) {
            std::vector<std::size_t> unpinned;
            for (std::size_t i = 0; i < active.current.size(); ++i)
                if (!active.pins.contains(std::int64_t(i))) unpinned.push_back(i);
            // The photos on unpinned places move one such place on, and the last wraps to the
            // first. With A B C D and place 1 pinned, the result is D B A C. The copy is needed
            // because each write overwrites a photo that is read later.
            if (!unpinned.empty()) {
                const auto before = active.current;
                for (std::size_t k = 0; k < unpinned.size(); ++k)
                    active.current[unpinned[(k + 1) % unpinned.size()]] = before[unpinned[k]];
            }
            // Dropped before the shelf is presented, which would otherwise stand the gift on its
            // place again.
            shelf.transientGift().reset();
            shelf.presentShelf(automatic);
        } else if (shelf.mode() == Quorvel::Mode::ready && !automatic) {
            shelf.play();
        }
        return;
    }
    try {
        loader.load(loader.activeAlbum(), true, automatic, false, std::nullopt);
    } catch (const std::exception& error) {
        qCDebug(qvShell, "the next photos of %s can't be loaded: %s",
                loader.activeAlbum().name.c_str(), error.what());
        // Only a change the user asked for reports the failure; a timed one stays in the log.
        if (!automatic) loader.alertNoPhotos();
    }
}

void RotationSchedule::nextMemories() {
    if (services_.panel.hasSheet()) return;
    app_.loader().cancelReplacement();
    // Laying out the current mode again closes the open pages, so the change isn't made beneath
    // one.
    if (services_.pages.isOpen())
        app_.shelf().layout(app_.shelf().mode(), app_.shelf().rootFrame().origin);
    advance(false);
}

}  // namespace qv

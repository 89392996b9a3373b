/*
 * Initialises the analytics service on the component's first frame, if there is one.
 */
#include "game/ads/AnalyticsIniter.h"

#include "engine/services/Analytics.h"

void AnalyticsIniter::OnFirstFrame() {
    if (engine::AnalyticsService* analytics = engine::GetAnalyticsService())
        analytics->Initialize();
}

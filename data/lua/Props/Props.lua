-- The props of the sample game: what the game tells the scripts when a prop is destroyed by
-- hits and when a trap's projectile hits a unit. Both are kept in order, as every peer sees them.

-- Destroyed props: { dungeon, prop id, attacker id }.
PropsDestructed = {}
-- Trap projectile hits: { fx id, target id }.
ProjectileHits = {}

function DeliverNoticePropDestructed(dungeon, prop, attacker)
	table.insert(PropsDestructed, { dungeon, prop, attacker })
end

function DeliverNoticeProjectileHit(fx, target)
	table.insert(ProjectileHits, { fx, target })
end

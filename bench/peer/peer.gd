# Builds the walkers that bench_physics --dump-peer wrote (RigidBody nodes with
# their CollisionShapes, hinges with motors and limits, a StaticBody ground)
# and times the engine's physics step.
#
# The engine runs one physics step per main-loop iteration (--fixed-fps 50 with
# physics_fps 50). Of an iteration this node sees the end of its
# _physics_process and the start of its _process, and the end of its _process
# and the start of the next _physics_process:
#   core: end of _physics_process -> start of _process: the physics server's
#         step (Bullet's stepSimulation with the engine's tick callbacks) and
#         the message queue around it;
#   sync: end of _process -> start of the next _physics_process: the physics
#         server's sync and flush_queries (every moved body's state handed back
#         to its node) and the rest of the main loop (audio, script frame).
# A step is its core and the sync that follows it: the whole physics step as a
# game on this engine pays it. An --empty run shows what the main loop costs
# without any body.
#
# godot3-server --path bench/peer --fixed-fps 50 -- --scene=PATH [--steps=N]
#     [--warmup=N] [--round=N] [--empty] [--trace] [--split-welds]
# PATH is a scene file or a folder of them (round-*.json, taken in order). Each
# scene is built, stepped --warmup times (its contacts and solver warm up),
# then --steps steps are timed, and the next scene replaces it. Printed:
# medians of all timed steps and the 10th to 90th percentile of the medians of
# rounds of --round steps. --trace prints the first walker's chassis every 50
# steps. --split-welds builds each motor mount and the leg segment welded to it
# (one body in our engine) as two bodies held by a locked joint, the way this
# engine runs a weld: 9 bodies a walker instead of 7.
extends Spatial

var steps := 750
var warmup := 10
var round_steps := 25
var empty := false
var trace := false
var split_welds := false

var scenes := []
var scene_at := 0
var bodies := []
var chassis := []
var joints := []
var hinges := 0
var welds := 0
var forces := []  # on the chassis, pushed again before every step
var anchors := []  # body a, its frame, body b (or null), its frame
var frame := 0  # steps of the current scene
var timed := 0  # timed steps of the current scene
var physics_end := 0
var process_end := 0
var pending_core := -1  # the last core, waiting for its sync
var core := []
var sync := []
var full := []


func _ready():
	var path := ""
	for arg in OS.get_cmdline_args():
		if arg.begins_with("--scene="):
			path = arg.substr(8, arg.length() - 8)
		elif arg.begins_with("--steps="):
			steps = int(arg.substr(8, arg.length() - 8))
		elif arg.begins_with("--warmup="):
			warmup = int(arg.substr(9, arg.length() - 9))
		elif arg.begins_with("--round="):
			round_steps = int(arg.substr(8, arg.length() - 8))
		elif arg == "--empty":
			empty = true
		elif arg == "--trace":
			trace = true
		elif arg == "--split-welds":
			split_welds = true
	if empty:
		scenes = [null]
		return
	if path == "":
		fail("no --scene=PATH given")
		return
	var files := []
	var dir := Directory.new()
	if dir.dir_exists(path):
		dir.open(path)
		dir.list_dir_begin(true, true)
		var name := dir.get_next()
		while name != "":
			if name.begins_with("round-") and name.ends_with(".json"):
				files.append(path.plus_file(name))
			name = dir.get_next()
		dir.list_dir_end()
		files.sort()
	else:
		files = [path]
	for f in files:
		var file := File.new()
		if file.open(f, File.READ) != OK:
			fail("cannot read " + f)
			return
		var parsed := JSON.parse(file.get_as_text())
		file.close()
		if parsed.error != OK or typeof(parsed.result) != TYPE_DICTIONARY:
			fail(f + ": not a scene: " + parsed.error_string)
			return
		scenes.append(parsed.result)
	if scenes.empty():
		fail("no round-*.json in " + path)
		return
	build(scenes[0])


func fail(message):
	printerr("peer: " + message)
	OS.exit_code = 2
	get_tree().quit()


func vec(a) -> Vector3:
	return Vector3(a[0], a[1], a[2])


func xform(a) -> Transform:
	return Transform(
		Vector3(a[0], a[1], a[2]),
		Vector3(a[3], a[4], a[5]),
		Vector3(a[6], a[7], a[8]),
		Vector3(a[9], a[10], a[11])
	)


func make_shape(s) -> CollisionShape:
	var node := CollisionShape.new()
	var at := xform(s.at)
	var shape: Shape
	match s.type:
		"box":
			shape = BoxShape.new()
			shape.extents = vec(s.half)
			shape.margin = s.margin
		"sphere":
			shape = SphereShape.new()
			shape.radius = s.radius
		"capsule":
			# This engine's capsules lie along z.
			shape = CapsuleShape.new()
			shape.radius = s.radius
			shape.height = s.height
			if int(s.axis) == 0:
				at = at * Transform(Basis(Vector3(0, 1, 0), PI / 2), Vector3())
			elif int(s.axis) == 1:
				at = at * Transform(Basis(Vector3(1, 0, 0), PI / 2), Vector3())
		"hull":
			shape = ConvexPolygonShape.new()
			var points := PoolVector3Array()
			for p in s.points:
				points.append(vec(p))
			shape.points = points
			shape.margin = s.margin
		_:
			fail("unknown shape " + str(s.type))
			return null
	node.shape = shape
	node.transform = at
	return node


func build(d):
	# Layers as bits: an object on layer l meets those in layerMasks[l].
	var masks: Array = d.layerMasks
	# bench_physics' engine meets two materials at their mean friction, Bullet
	# here at their product: the ground at 1 and each body at the mean of its
	# own and the ground's give every body the friction on the ground it has
	# there (the walkers' parts meet nothing else).
	var ground_friction := 1.0
	for o in d.objects:
		if not o.dynamic:
			ground_friction = o.friction
	# For every dumped object, its bodies here and where their shapes sit.
	var parts_of := []
	for o in d.objects:
		var members: Array = o.members if o.dynamic else []
		var capsule_mass := -1.0
		var rest_mass := 0.0
		for m in members:
			if m.capsule and capsule_mass < 0:
				capsule_mass = m.mass
			else:
				rest_mass += m.mass
		var parts := []
		if split_welds and members.size() > 1 and capsule_mass >= 0:
			# A motor mount with the first segment welded to it: the mount
			# (its capsule) and the segment (the hulls) as two bodies.
			var caps := []
			var rest := []
			for sh in o.shapes:
				if sh.type == "capsule":
					caps.append(sh)
				else:
					rest.append(sh)
			parts.append(make_body(o, caps, capsule_mass, masks, ground_friction))
			parts.append(make_body(o, rest, rest_mass, masks, ground_friction))
			weld(parts[0][0], parts[1][0])
		else:
			parts.append(make_body(o, o.shapes, o.mass if o.dynamic else 0.0, masks, ground_friction))
		for part in parts:
			if part[0] == null:
				return
		parts_of.append(parts)
	for f in d.forces:
		chassis.append(parts_of[int(f.body)][0][0])
		forces.append(vec(f.force))
	# Hinges straight on the physics server, so that both frames are the ones
	# dumped (a HingeJoint node derives the second from the first, and a
	# loaded hinge is a little apart).
	for h in d.hinges:
		var fa := xform(h.frameA)
		var fb := xform(h.frameB)
		var a: RigidBody = nearest_part(parts_of[int(h.a)], fa.origin)
		var b = nearest_part(parts_of[int(h.b)], fb.origin) if int(h.b) >= 0 else null
		var ps := PhysicsServer
		var j := ps.joint_create_hinge(a.get_rid(), fa, b.get_rid() if b else RID(), fb)
		if b and not h.get("collide", true):
			ps.body_add_collision_exception(a.get_rid(), b.get_rid())
		ps.hinge_joint_set_flag(j, ps.HINGE_JOINT_FLAG_USE_LIMIT, h.limited)
		if h.limited:
			ps.hinge_joint_set_param(j, ps.HINGE_JOINT_LIMIT_LOWER, h.lower)
			ps.hinge_joint_set_param(j, ps.HINGE_JOINT_LIMIT_UPPER, h.upper)
		ps.hinge_joint_set_flag(j, ps.HINGE_JOINT_FLAG_ENABLE_MOTOR, h.motor)
		ps.hinge_joint_set_param(j, ps.HINGE_JOINT_MOTOR_TARGET_VELOCITY, h.motorVelocity)
		ps.hinge_joint_set_param(j, ps.HINGE_JOINT_MOTOR_MAX_IMPULSE, h.motorImpulse)
		joints.append(j)
		hinges += 1
		anchors.append([a, fa, b, fb])


# A body of object `o` with the given shapes and mass, in the tree: returns
# [body, the centres of its shapes in the body's frame], or [null, []].
func make_body(o, shapes: Array, mass: float, masks: Array, ground_friction: float) -> Array:
	var body: PhysicsBody
	if o.dynamic:
		var rb := RigidBody.new()
		rb.mass = mass
		rb.can_sleep = false
		rb.linear_damp = o.linearDamping
		rb.angular_damp = o.angularDamping
		var lf := vec(o.linearFactor)
		var af := vec(o.angularFactor)
		rb.axis_lock_linear_x = lf.x == 0
		rb.axis_lock_linear_y = lf.y == 0
		rb.axis_lock_linear_z = lf.z == 0
		rb.axis_lock_angular_x = af.x == 0
		rb.axis_lock_angular_y = af.y == 0
		rb.axis_lock_angular_z = af.z == 0
		body = rb
	else:
		body = StaticBody.new()
	var material := PhysicsMaterial.new()
	material.friction = (o.friction + ground_friction) / 2 if o.dynamic else 1.0
	material.bounce = o.restitution
	body.physics_material_override = material
	var layer := int(o.layer)
	body.collision_layer = 1 << layer
	body.collision_mask = int(masks[layer])
	body.transform = xform(o.pose)
	var centres := []
	for s in shapes:
		var shape := make_shape(s)
		if shape == null:
			body.free()
			return [null, []]
		body.add_child(shape)
		var at := xform(s.at)
		var centre := Vector3()
		if s.type == "hull":
			for p in s.points:
				centre += vec(p)
			centre /= s.points.size()
		centres.append(at.xform(centre))
	add_child(body)
	if o.dynamic:
		body.linear_velocity = vec(o.velocity)
		body.angular_velocity = vec(o.angularVelocity)
	bodies.append(body)
	return [body, centres]


# The part whose shapes come nearest to `anchor` (in the object's frame: all
# parts of an object start at its pose).
func nearest_part(parts: Array, anchor: Vector3) -> RigidBody:
	var best = parts[0][0]
	var best_d := INF
	for part in parts:
		for c in part[1]:
			if c.distance_to(anchor) < best_d:
				best_d = c.distance_to(anchor)
				best = part[0]
	return best


# Holds two bodies that start at the same pose together, as the peer engine
# welds: a Generic6DOFJoint with every axis locked.
func weld(a: RigidBody, b: RigidBody):
	var ps := PhysicsServer
	var j := ps.joint_create_generic_6dof(a.get_rid(), Transform(), b.get_rid(), Transform())
	ps.body_add_collision_exception(a.get_rid(), b.get_rid())
	for axis in [Vector3.AXIS_X, Vector3.AXIS_Y, Vector3.AXIS_Z]:
		ps.generic_6dof_joint_set_flag(j, axis, ps.G6DOF_JOINT_FLAG_ENABLE_LINEAR_LIMIT, true)
		ps.generic_6dof_joint_set_flag(j, axis, ps.G6DOF_JOINT_FLAG_ENABLE_ANGULAR_LIMIT, true)
		for param in [
			ps.G6DOF_JOINT_LINEAR_LOWER_LIMIT, ps.G6DOF_JOINT_LINEAR_UPPER_LIMIT,
			ps.G6DOF_JOINT_ANGULAR_LOWER_LIMIT, ps.G6DOF_JOINT_ANGULAR_UPPER_LIMIT
		]:
			ps.generic_6dof_joint_set_param(j, axis, param, 0.0)
	joints.append(j)
	welds += 1


# The widest gap between the two anchors of a hinge, in metres: near zero while
# the joints hold.
func hinge_gap() -> float:
	var gap := 0.0
	for h in anchors:
		if h[2] == null:
			continue
		var pa: Vector3 = (h[0].global_transform * h[1]).origin
		var pb: Vector3 = (h[2].global_transform * h[3]).origin
		gap = max(gap, pa.distance_to(pb))
	return gap


func _physics_process(_delta):
	var now := OS.get_ticks_usec()
	if pending_core >= 0:
		var after := now - process_end
		core.append(pending_core)
		sync.append(after)
		full.append(pending_core + after)
		pending_core = -1
		timed += 1
	if trace and frame % 50 == 0 and not chassis.empty():
		var c: RigidBody = chassis[0]
		print("%4d  chassis x %.2f y %.2f turned %.1f deg  spin %.2f  hinge gap %.4f" % [
			frame, c.global_transform.origin.x, c.global_transform.origin.y,
			c.rotation_degrees.z, c.angular_velocity.z, hinge_gap()
		])
	# Bullet clears the forces after each step.
	for i in range(chassis.size()):
		chassis[i].add_central_force(forces[i])
	physics_end = OS.get_ticks_usec()


func _process(_delta):
	var now := OS.get_ticks_usec()
	frame += 1
	if frame > warmup:
		pending_core = now - physics_end
	if timed >= steps:
		pending_core = -1
		scene_at += 1
		if scene_at >= scenes.size():
			report()
			tear_down()
			set_process(false)
			set_physics_process(false)
			get_tree().quit()
			return
		tear_down()
		build(scenes[scene_at])
		frame = 0
		timed = 0
	process_end = OS.get_ticks_usec()


func tear_down():
	# The joints go before the bodies they hold.
	for j in joints:
		PhysicsServer.free_rid(j)
	for b in bodies:
		remove_child(b)
		b.free()
	joints.clear()
	hinges = 0
	welds = 0
	bodies.clear()
	chassis.clear()
	forces.clear()
	anchors.clear()


func percentile(values: Array, q: float) -> float:
	if values.empty():
		return 0.0
	var v := values.duplicate()
	v.sort()
	return float(v[min(int(q * (v.size() - 1) + 0.5), v.size() - 1)])


# Medians of every step and the 10th to 90th percentile of the medians of
# rounds of round_steps steps, as bench_physics prints them.
func describe(values: Array) -> String:
	var rounds := []
	var i := 0
	while i + round_steps <= values.size():
		rounds.append(percentile(values.slice(i, i + round_steps - 1), 0.5))
		i += round_steps
	return "%7.1f us [%6.1f..%6.1f]" % [
		percentile(values, 0.5), percentile(rounds, 0.1), percentile(rounds, 0.9)
	]


func report():
	var walked := 0.0
	if not chassis.empty():
		walked = chassis[0].global_transform.origin.x
	print("godot %s  core %s  sync %s  bodies %d hinges %d welds %d  walked x %.1f  hinge gap %.4f  scenes %d steps %d" % [
		describe(full), describe(core), describe(sync), count_rigid(), hinges, welds, walked,
		hinge_gap(), scenes.size(), full.size()
	])


func count_rigid() -> int:
	var n := 0
	for b in bodies:
		if b is RigidBody:
			n += 1
	return n
